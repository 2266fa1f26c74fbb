/*
 * Tests for the performance pad, whose optional hold switch decides whether the pad returns to the
 * middle (PadX 0, PadY 5). A hold turned off by the host or the user drives both parameters to
 * rest, while the view only takes the new position at the next tick. Only a user's click is
 * recorded as an undo step, and it is grouped with the return to the middle. `make` builds the pad
 * with or without the hold switch and ticks once so that the view starts from the tree's values.
 * `at` maps a normalised pad position to container pixels.
 */
#include "support/TestWindow.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/XY/XYMidiContainer.h"

#include <memory>
#include <thread>

namespace
{
using Id = WidgetParameterList;

// The performance pad over PadX (-100 to 100) and PadY (0 to 10), held by PadHold (on).
class XYMidiContainerTest : public WidgetTest
{
protected:
    std::unique_ptr<XYMidiContainer> make(bool withHold = true)
    {
        // The hold parameter is passed only when `withHold` is true; otherwise the two-parameter
        // constructor builds a pad with no hold switch.
        auto pad = withHold ? std::make_unique<XYMidiContainer>(parameter(Id::PadX), parameter(Id::PadY),
                                                                parameter(Id::PadHold), "pad")
                            : std::make_unique<XYMidiContainer>(parameter(Id::PadX), parameter(Id::PadY), "pad");
        pad->delegate = &delegate;
        pad->attach(tree());
        pad->setSize(240, 200);
        // The first tick copies the tree's current values into the view, so tests start from a
        // synced position.
        tick(*pad);
        return pad;
    }

    // A point of the view at pad position (x, y), in the container's coordinates.
    static juce::Point<float> at(XYMidiContainer& pad, float x, float y)
    {
        const juce::Rectangle<float> view = pad.getView().getBounds().toFloat();
        // Y runs upward from the view's bottom: for (0.75, 0.25) the point is left + 0.75 × width
        // and bottom − 0.25 × height.
        return { view.getX() + x * view.getWidth(), view.getBottom() - y * view.getHeight() };
    }

    void expectAtRest(XYMidiContainer& pad)
    {
        // The rest point is the middle of both ranges, (0 + 100) / 200 = 0.5 and 5 / 10 = 0.5; the
        // values are checked before the tick and the view's positions after it.
        EXPECT_EQ(processor->value("PadX"), 0.0f);
        EXPECT_EQ(processor->value("PadY"), 5.0f);
        tick(pad);
        EXPECT_EQ(pad.getView().getXPosition(), 0.5f);
        EXPECT_EQ(pad.getView().getYPosition(), 0.5f);
    }
};
} // namespace

TEST_F(XYMidiContainerTest, HoldSwitchedOffReturnsBothParametersToTheMiddleAndSwitchedOnMovesNothing)
{
    auto pad = make();
    processor->set("PadX", 50.0f);
    processor->set("PadY", 8.0f);
    tick(*pad);
    // Turning hold on leaves the parameters where they are.
    processor->set("PadHold", 1.0f);
    EXPECT_EQ(processor->value("PadX"), 50.0f);

    processor->set("PadHold", 0.0f);
    expectAtRest(*pad);
    processor->set("PadX", 50.0f);
    processor->set("PadHold", 1.0f);
    tick(*pad);
    EXPECT_EQ(processor->value("PadX"), 50.0f);
    EXPECT_EQ(pad->getView().getXPosition(), 0.75f);
    // The host's changes, and what follows from them, are no undo steps.
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    // Any value that rounds to 0 counts as off.
    struct Case
    {
        float hold;
        bool off;
    };
    const juce::String id("PadHold");
    // `parameterChanged` is called directly with raw values, so only the container's own rounding
    // is tested, not a tree write of PadHold.
    for (const Case& c : { Case { 0.4f, true }, Case { 0.5f, false }, Case { 0.0f, true }, Case { 1.0f, false } })
    {
        // Each case first moves X away from the middle, so an "off" case can be seen returning it
        // to 0.
        processor->set("PadX", 50.0f);
        pad->parameterChanged(id, c.hold);
        EXPECT_EQ(processor->value("PadX"), c.off ? 0.0f : 50.0f) << c.hold;
        EXPECT_EQ(pad->getView().hold, !c.off) << c.hold;
    }
}

TEST_F(XYMidiContainerTest, HoldSwitchedOffFromAnotherThreadMovesTheParametersThereAndThePadAtTheNextTick)
{
    auto pad = make();
    processor->set("PadX", -50.0f);
    processor->set("PadY", 2.0f);
    tick(*pad);
    // The hold change arrives from another thread and the thread is joined before the checks.
    std::thread host([&] { processor->set("PadHold", 0.0f); });
    host.join();
    // Until a tick, the view keeps its old state: hold still on and X at (-50 + 100) / 200 = 0.25,
    // while the parameters have already moved.
    EXPECT_TRUE(pad->getView().hold);
    EXPECT_EQ(pad->getView().getXPosition(), 0.25f);
    expectAtRest(*pad);
    EXPECT_FALSE(pad->getView().hold);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(XYMidiContainerTest, TheUsersClickOnHoldAndTheReturnToTheMiddleAreOneUndoStep)
{
    auto pad = make();
    processor->set("PadX", 50.0f);
    processor->set("PadY", 8.0f);
    tick(*pad);
    // The user's click turns hold off and returns both parameters to the middle.
    GuiTest::click(pad->getHoldButton()->getButton());
    EXPECT_EQ(processor->value("PadHold"), 0.0f);
    expectAtRest(*pad);

    // A single undo restores hold, X and Y together, so the switch and the return are one step.
    processor->undo();
    EXPECT_EQ(processor->value("PadHold"), 1.0f);
    EXPECT_EQ(processor->value("PadX"), 50.0f);
    EXPECT_EQ(processor->value("PadY"), 8.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(XYMidiContainerTest, ReleasedThePadSpringsBackUnlessItHolds)
{
    struct Case
    {
        const char* name;
        bool withHold;
        float hold;
        bool springsBack;
    };
    const Case cases[] = {
        { "hold off", true, 0.0f, true },
        { "hold on", true, 1.0f, false },
        { "no hold switch", false, 0.0f, false },
    };
    for (const Case& c : cases)
    {
        // PadHold is set before the pad is built, so `attach` reads the case's hold state.
        processor->set("PadHold", c.hold);
        auto pad = make(c.withHold);
        TestWindow window(*pad);
        const float x = processor->value("PadX");
        const float y = processor->value("PadY");
        // The press at (0.75, 0.25) gives PadX −100 + 200 × 0.75 = 50 and PadY 0.25 × 10 = 2.5;
        // the tolerances allow for landing on a whole pixel.
        window.press(at(*pad, 0.75f, 0.25f));
        EXPECT_NEAR(processor->value("PadX"), 50.0f, 1.0f) << c.name;
        window.release();
        // Only a pad with a hold switch turned off springs back; with hold on, or with no switch
        // at all, the pressed point stays.
        EXPECT_NEAR(processor->value("PadX"), c.springsBack ? 0.0f : 50.0f, 1.0f) << c.name;
        EXPECT_NEAR(processor->value("PadY"), c.springsBack ? 5.0f : 2.5f, 0.1f) << c.name;
        // The press and the release undo at once.
        processor->undo();
        // Undo compares against the values read before the press, which may differ between cases
        // because the processor is shared.
        EXPECT_EQ(processor->value("PadX"), x) << c.name;
        EXPECT_EQ(processor->value("PadY"), y) << c.name;
        EXPECT_FALSE(processor->getUndoManager().canUndo()) << c.name;
    }
}

TEST_F(XYMidiContainerTest, ARightPressOnThePadOrItsHoldSwitchOffersXAndYOnly)
{
    auto pad = make();
    TestWindow window(*pad);
    window.click(at(*pad, 0.3f, 0.7f), TestWindow::right());
    // The hold switch's centre is in the container's coordinates, so this right press lands on the
    // switch, not on the pad.
    window.click(pad->getHoldButton()->getBounds().toFloat().getCentre(), TestWindow::right());
    ASSERT_EQ(delegate.received.size(), 2u);
    for (const auto& records : delegate.received)
    {
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].parameter, parameter(Id::PadX));
        EXPECT_EQ(records[1].parameter, parameter(Id::PadY));
    }
    // PadHold is never offered, and neither right press toggles hold or moves X.
    EXPECT_EQ(processor->value("PadHold"), 1.0f);
    EXPECT_EQ(processor->value("PadX"), 0.0f);
}

TEST_F(XYMidiContainerTest, AttachedWhileHoldIsOffThePadStartsInTheMiddle)
{
    // Hold is turned off and X moved before the pad exists, so `make` attaches to a pad already
    // off-centre.
    processor->set("PadHold", 0.0f);
    processor->set("PadX", 80.0f);
    auto pad = make();
    // Attaching with hold off moves the parameters to the middle without recording an undo step.
    expectAtRest(*pad);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(XYMidiContainerTest, DrawsACrosshairAndTheHandleAlwaysWithTheHoldSwitchInTheCorner)
{
    auto pad = make();
    pad->setMainColor(Krelix::mauve);
    // These values place the handle at (0.75, 0.25), the same point used for the checks at every
    // scale.
    processor->set("PadX", 50.0f);
    processor->set("PadY", 2.5f);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        pad->setSize((int) (240 * scale), (int) (200 * scale));
        tick(*pad);
        const juce::Image image = snapshotOnBackground(*pad, "scale " + juce::String(scale));
        const juce::Point<float> handle = at(*pad, 0.75f, 0.25f);
        const float diameter = 12.0f * CommonLookAndFeel::getLineWidth();
        EXPECT_TRUE(pixelNear(image, handle, Krelix::mauve, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, handle + juce::Point<float>(0.2f * diameter, 0.2f * diameter), Krelix::mauve, 3))
            << scale;
        // The sample at half a diameter along both axes lies 0.707 diameters from the centre,
        // beyond the disc's radius of 0.5, so it shows background.
        EXPECT_TRUE(pixelNear(image, handle + juce::Point<float>(0.5f * diameter, 0.5f * diameter), Krelix::background, 3))
            << scale;
        // The crosshair's lines through the handle, away from it.
        const juce::Colour line = onBackground(juce::Colours::white.withAlpha(0.3f));
        // The horizontal line through Y 0.25 is sampled at X 0.2, and the vertical line through X
        // 0.75 at Y 0.8; a point on neither line shows plain background.
        EXPECT_TRUE(pixelNear(image, at(*pad, 0.2f, 0.25f), line, 40)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*pad, 0.75f, 0.8f), line, 40)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*pad, 0.2f, 0.8f), Krelix::background, 3)) << scale;
        // The held switch, filled, flush with the bottom-right corner.
        const juce::Rectangle<int> hold = pad->getHoldButton()->getBounds();
        EXPECT_NEAR(hold.getRight(), pad->getView().getRight(), 1);
        EXPECT_NEAR(hold.getBottom(), pad->getView().getBottom(), 1);
        // The button's bounds are relative to the hold component, so they are shifted by its
        // position; the sample 1.5 px inside the corner is filled because hold is on.
        const juce::Rectangle<int> box = pad->getHoldButton()->getButton().getBounds() + hold.getPosition();
        EXPECT_TRUE(pixelNear(image, { (float) box.getX() + 1.5f, (float) box.getBottom() - 1.5f }, Krelix::mauve, 3))
            << scale;
    }

    // Greying reaches both the view and the hold switch, while the switch keeps the main colour.
    pad->setIsGrey(true);
    EXPECT_TRUE(pad->getView().isGrey);
    EXPECT_TRUE(pad->getHoldButton()->getIsGrey());
    EXPECT_EQ(pad->getHoldButton()->getMainColor(), Krelix::mauve);
}
