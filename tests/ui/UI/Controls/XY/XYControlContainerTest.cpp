/*
 * Tests for a pad that writes two parameters from one pointer position, with offset on X and depth
 * on Y. The tests cover pressing, dragging and releasing, grouping a gesture into one undo step,
 * right-click offers to the delegate, following tree values at the next tick, drawing at each
 * editor scale, and axes that are missing or unbound. `ChangeLog` records the order of the tree's
 * parameter changes, and `make` builds a pad wired to the fixture's tree and delegate. `inView`
 * and `eventAt` turn view-local points into container points and into synthetic left-button
 * events.
 */
#include "support/ControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "support/WatchedTree.h"
#include "ui/UI/Controls/XY/XYControlContainer.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The tree's changes of some parameters, in the order they came.
class ChangeLog : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // Registers as a listener for each named parameter; the destructor removes the same set, so
    // the log must be destroyed before the tree it listens to.
    ChangeLog(juce::AudioProcessorValueTreeState& tree, std::vector<juce::String> names) : tree(tree), names(names)
    {
        for (const auto& name : names)
            tree.addParameterListener(name, this);
    }
    ~ChangeLog() override
    {
        for (const auto& name : names)
            tree.removeParameterListener(name, this);
    }

    std::vector<juce::String> changes;

private:
    // Only the id is kept, so tests compare the order and number of writes, not the values
    // written.
    void parameterChanged(const juce::String& id, float) override { changes.push_back(id); }

    juce::AudioProcessorValueTreeState& tree;
    // A copy of the names, kept so that the destructor unregisters exactly the parameters the
    // constructor registered.
    std::vector<juce::String> names;
};

using Pad = XYControlContainer<XYControlView>;

// A plain pad over the waveshaper's offset (-100 to 100 %, X) and depth (0 to 1, Y).
class XYControlContainerTest : public ControlTest
{
protected:
    std::unique_ptr<Pad> make()
    {
        auto pad = std::make_unique<Pad>(parameter("WaveshaperOffset"), parameter("WaveshaperDepth"), "pad");
        // The delegate is set before any click so that right presses have a receiver; `attach`
        // binds both axes to the fixture's tree before the pad is sized and shown.
        pad->delegate = &delegate;
        pad->attach(tree());
        pad->setSize(200, 200);
        return pad;
    }

    // A point of the view, in the container's coordinates.
    static juce::Point<float> inView(Pad& pad, float x, float y)
    {
        // The view sits inside the container's margin, so a view-local point is shifted by the
        // view's position.
        return pad.getView().getPosition().toFloat() + juce::Point<float>(x, y);
    }

    // A mouse event on the view at a point of its own, as the framework delivers one.
    static juce::MouseEvent eventAt(juce::Component& view, juce::Point<float> at)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        // A left-button event built by hand lets a test call the view's mouse handlers directly,
        // without a window or desktop dispatch.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, TestWindow::left(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                0.0f, 0.0f, 0.0f, &view, &view, now, at, now, 1, false);
    }
};
} // namespace

TEST_F(XYControlContainerTest, APressJumpsBothParametersToThePointerAndReleaseReturnsThemAsOneUndoStep)
{
    auto pad = make();
    ChangeLog log(tree(), { "WaveshaperOffset", "WaveshaperDepth" });
    TestWindow window(*pad);
    const juce::Rectangle<int> view = pad->getView().getBounds();

    // The press lands a quarter across and a quarter down the view; the view's top is Y's maximum.
    const juce::Point<float> quarter = inView(*pad, (float) view.getWidth() / 4.0f, (float) view.getHeight() / 4.0f);
    window.press(quarter);
    // The expected position truncates the pixel to an int, as the press lands on a whole pixel: on
    // a 180-pixel view that is 45 / 180 = 0.25, giving offset -100 + 200 × 0.25 = -50 and depth 1
    // - 0.25 = 0.75.
    const float x = (float) (int) ((float) view.getWidth() / 4.0f) / (float) view.getWidth();
    const float y = 1.0f - (float) (int) ((float) view.getHeight() / 4.0f) / (float) view.getHeight();
    EXPECT_NEAR(processor->value("WaveshaperOffset"), -100.0f + 200.0f * x, 1e-3f);
    EXPECT_NEAR(processor->value("WaveshaperDepth"), y, 1e-5f);

    // Beyond the view: both at their ends; every event writes X, then Y.
    window.drag(inView(*pad, (float) view.getWidth() + 30.0f, -30.0f));
    // The point is 30 px right of and 30 px above the view, so both values clamp to their maxima;
    // the log shows the press and then the drag, each writing X before Y.
    EXPECT_EQ(processor->value("WaveshaperOffset"), 100.0f);
    EXPECT_EQ(processor->value("WaveshaperDepth"), 1.0f);
    EXPECT_EQ(log.changes, (std::vector<juce::String> { "WaveshaperOffset", "WaveshaperDepth", "WaveshaperOffset",
                                                         "WaveshaperDepth" }));

    // The plain pad returns to its rest point: both minima.
    window.release();
    // On release the pad drives both parameters to their minima, which is this pad's rest point.
    EXPECT_EQ(processor->value("WaveshaperOffset"), -100.0f);
    EXPECT_EQ(processor->value("WaveshaperDepth"), 0.0f);
    EXPECT_FALSE(pad->getView().getIsDragging());

    // Press, drag and release undo together to the starting values (offset 0, depth 0), and no
    // second step remains.
    processor->undo();
    EXPECT_EQ(processor->value("WaveshaperOffset"), 0.0f);
    EXPECT_EQ(processor->value("WaveshaperDepth"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

// Right-clicks on the view and on the container's margin both go to the delegate as display names
// with their parameters, X first; they change no value and record no undo step.
TEST_F(XYControlContainerTest, ARightPressOffersBothParametersXFirstAndMovesNothing)
{
    auto pad = make();
    TestWindow window(*pad);
    window.click(inView(*pad, 40.0f, 40.0f), TestWindow::right());
    window.click({ 1.0f, 199.0f }, TestWindow::right()); // the container's own margin
    ASSERT_EQ(delegate.received.size(), 2u);
    for (const auto& records : delegate.received)
    {
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "WAVESHAPER OFFSET");
        EXPECT_EQ(records[0].parameter, parameter("WaveshaperOffset"));
        EXPECT_EQ(records[1].name, "WAVESHAPER DEPTH");
        EXPECT_EQ(records[1].parameter, parameter("WaveshaperDepth"));
    }
    EXPECT_EQ(processor->value("WaveshaperOffset"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    // With no delegate, a right press is ignored and the earlier count stays at two.
    pad->delegate = nullptr;
    window.click(inView(*pad, 40.0f, 40.0f), TestWindow::right());
    EXPECT_EQ(delegate.received.size(), 2u);
}

TEST_F(XYControlContainerTest, TheTreesValuesMoveThePadPointAtTheNextTick)
{
    auto pad = make();
    // The host writes from another thread; `join` makes sure both writes have finished before the
    // checks.
    std::thread host([&] {
        processor->set("WaveshaperOffset", 50.0f);
        processor->set("WaveshaperDepth", 0.25f);
    });
    host.join();
    EXPECT_EQ(pad->getView().getXPosition(), 0.5f); // the starting point: offset 0 of -100..100
    // The view takes the tree's values only on a tick: offset 50 of -100..100 gives (50 + 100) /
    // 200 = 0.75, and depth 0.25 of 0..1 is used as it stands.
    tick(*pad);
    EXPECT_EQ(pad->getView().getXPosition(), 0.75f);
    EXPECT_EQ(pad->getView().getYPosition(), 0.25f);
}

TEST_F(XYControlContainerTest, ShowsTintAndHandleOnlyWhileDragged)
{
    auto pad = make();
    pad->setMainColor(Krelix::orange);
    // For each editor scale, the pad is resized to 200 × scale, and the checks are made against
    // the resized view's width and height.
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        pad->setSize((int) (200 * scale), (int) (200 * scale));
        XYControlView& view = pad->getView();
        const float w = (float) view.getWidth();
        const float h = (float) view.getHeight();

        const juce::Image idle = snapshotOnBackground(*pad, "idle scale " + juce::String(scale));
        // At rest, the view's centre shows only the background, with neither tint nor handle.
        EXPECT_TRUE(pixelNear(idle, inView(*pad, w / 2.0f, h / 2.0f), Krelix::background)) << scale;

        // Held at a quarter across and three quarters up.
        const juce::Point<float> at(w / 4.0f, h / 4.0f);
        // The handlers are called directly, so the drag state can be snapshotted with the button
        // still held.
        view.mouseDown(eventAt(view, at));
        const float x = view.getXPosition();
        const float y = view.getYPosition();
        const juce::Image held = snapshotOnBackground(*pad, "held scale " + juce::String(scale));
        // The tint is the main colour at 0.7 × x, then white at 0.7 × y; at x 0.25 and y 0.75 that
        // is orange at alpha 0.175 and white at 0.525, sampled 5 px inside the view's bottom-right
        // corner.
        const juce::Colour tint = Krelix::background.overlaidWith(Krelix::orange.withAlpha(0.7f * x))
                                      .overlaidWith(juce::Colours::white.withAlpha(0.7f * y));
        EXPECT_TRUE(pixelNear(held, inView(*pad, w - 5.0f, h - 5.0f), tint, 3)) << scale;
        // The handle centre maps the normalised point back to pixels, inverting Y because the
        // view's top is Y's maximum.
        const juce::Point<float> handle = inView(*pad, x * w, (1.0f - y) * h);
        const float diameter = 12.0f * CommonLookAndFeel::getLineWidth();
        EXPECT_TRUE(pixelNear(held, handle, Krelix::orange, 3)) << scale;
        // The white ring around the disc.
        EXPECT_TRUE(strokeAt(held, handle + juce::Point<float>(0.0f, 0.475f * diameter), juce::Colours::white,
                             Krelix::orange))
            << scale;
        // Releasing here clears the drag, so the next scale starts from the idle state.
        view.mouseUp(eventAt(view, at));
    }
}

TEST_F(XYControlContainerTest, AMissingAxisStaysUnboundAndTheOtherWorks)
{
    // With a null Y parameter the pad is built with X alone.
    Pad pad(parameter("WaveshaperOffset"), nullptr, "x only");
    pad.delegate = &delegate;
    pad.attach(tree());
    pad.setSize(200, 200);
    TestWindow window(pad);
    // A left click at (10, 10) presses and releases; only X is written, ending at its minimum.
    window.click(inView(pad, 10.0f, 10.0f));
    EXPECT_EQ(processor->value("WaveshaperOffset"), -100.0f); // released to the rest point
    window.click(inView(pad, 10.0f, 10.0f), TestWindow::right());
    // The right press offers a single record, because the missing axis adds none.
    ASSERT_EQ(delegate.received.size(), 1u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, "WAVESHAPER OFFSET");
}

TEST_F(XYControlContainerTest, AnAxisTheTreeDoesNotHoldIsGoneBeforeTheOtherListens)
{
    // A design's error: X names a parameter the tree does not hold. Y's listener reads both axes'
    // settings on any thread from the moment it is registered.
    WatchedTree watched({ "WaveshaperDepth" });
    Pad pad(parameter("WaveshaperOffset"), parameter("WaveshaperDepth"), "pad");
    std::vector<bool> xWhileListening;
    // Captures the pad by reference and logs, at each read the watched tree reports, whether X has
    // any settings yet.
    watched.onRead = [&] { xWhileListening.push_back(pad.getView().xSettings != nullptr); };
    pad.attach(watched.tree());
    // Cleared straight after attaching, so later reads do not touch the vector once it is checked.
    watched.onRead = nullptr;
    // Asserting that reads happened keeps the zero count below from passing when nothing was ever
    // observed.
    ASSERT_FALSE(xWhileListening.empty());
    EXPECT_EQ(std::count(xWhileListening.begin(), xWhileListening.end(), true), 0);
    EXPECT_EQ(pad.getView().xSettings, nullptr);
    ASSERT_NE(pad.getView().ySettings, nullptr);
    // Y keeps its settings and its host parameter even though X could not be bound.
    EXPECT_NE(pad.getView().yHostParameter, nullptr);
}
