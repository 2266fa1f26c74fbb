/*
 * Tests the range control that binds LowCutoff and HighCutoff to the two ends of one bar. Each
 * test gets its control from make, which attaches it to the fixture's tree and ticks it once.
 * Values set on the processor reach the view only at a later tick. Presses and drags go through a
 * TestWindow at points from at. Expected values are worked out in bar locations with locationOf
 * and pressed, because a press lands on a whole pixel. Snapshot pixels check the colours of the
 * three regions and the white handles.
 */
#include "support/TestWindow.h"
#include "support/WatchedTree.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/PitchScale.h"
#include "ui/UI/Controls/Slider/DoubleSliderContainer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Id = WidgetParameterList;

// The range bar over LowCutoff (200 Hz) and HighCutoff (5000 Hz), both 20 to 20000 Hz.
class DoubleSliderContainerTest : public WidgetTest
{
protected:
    // An empty colour list keeps every region's default colour. The returned control already
    // reflects the tree's values and routes right-presses to the fixture's delegate.
    std::unique_ptr<DoubleSliderContainer> make(std::vector<juce::Colour> colours = {})
    {
        auto slider = std::make_unique<DoubleSliderContainer>(parameter(Id::LowCutoff), parameter(Id::HighCutoff),
                                                               "range", colours);
        slider->delegate = &delegate;
        slider->attach(tree());
        slider->setSize(420, 80);
        // Without this tick the view would not yet show the tree's values when a test first reads
        // its locations or labels.
        tick(*slider);
        return slider;
    }

    // The location of a frequency on the bar: 20 to 20000 Hz is three decades of pitch.
    static float locationOf(float frequency) { return std::log(frequency / 20.0f) / std::log(1000.0f); }

    // The view's point at a location along it, halfway down, in the container's coordinates.
    static juce::Point<float> at(DoubleSliderContainer& slider, float location)
    {
        const juce::Rectangle<int> view = slider.getView().getBounds();
        // The x offset is cut to a whole pixel. With a view 400 wide, location 1/3 gives view x +
        // 133.
        return { (float) view.getX() + (float) (int) (location * (float) view.getWidth()), (float) view.getCentreY() };
    }

    // The location a press at(slider, location) lands on: a whole pixel of the view.
    static float pressed(DoubleSliderContainer& slider, float location)
    {
        const int width = slider.getView().getWidth();
        // Applies the same cut as at, so expectations match where the press really landed. With
        // width 400, location 1/3 gives 133 / 400 = 0.3325.
        return (float) (int) (location * (float) width) / (float) width;
    }
};
} // namespace

TEST_F(DoubleSliderContainerTest, EachEndSitsOnThePitchScaleOfItsRange)
{
    auto slider = make();
    struct Case
    {
        float frequency;
        float location;
        const char* text;
    };
    // 632.46 Hz is about the square root of 20 x 20000, so it sits halfway. 2000 Hz is two decades
    // above 20 Hz, which is 2/3 of the bar. Labels round to whole hertz.
    const Case cases[] = {
        { 20.0f, 0.0f, "20 Hz" },
        { 632.46f, 0.5f, "632 Hz" }, // the geometric middle
        { 20000.0f, 1.0f, "20000 Hz" },
        { 2000.0f, 2.0f / 3.0f, "2000 Hz" },
    };
    for (const Case& c : cases)
    {
        // Both ends get the same frequency, so one location and one label check both ends. Equal
        // ends are allowed.
        processor->set("LowCutoff", c.frequency);
        processor->set("HighCutoff", c.frequency);
        tick(*slider);
        EXPECT_NEAR(slider->getView().getLowLocation(), c.location, 1e-4f) << c.frequency;
        EXPECT_NEAR(slider->getView().getHighLocation(), c.location, 1e-4f) << c.frequency;
        EXPECT_EQ(slider->getView().getLowLabel().getText(), c.text);
        EXPECT_EQ(slider->getView().getHighLabel().getText(), c.text);
    }
    // No frequency at all lies far left of the bar.
    slider->getView().parameterChanged("LowCutoff", 0.0f);
    // Reporting a location far below 0, rather than clamping to 0, is what the check expects.
    tick(*slider);
    EXPECT_LT(slider->getView().getLowLocation(), -10.0f);
}

TEST_F(DoubleSliderContainerTest, APressDragsTheNearerEndOrWellInsideTheRangeBothEnds)
{
    // 200 Hz is one decade above 20 Hz, so it sits at 1/3. 5000 Hz is 250 times 20 Hz, and log 250
    // / log 1000 is about 0.799.
    const float low = locationOf(200.0f);   // 1/3
    const float high = locationOf(5000.0f); // 0.799
    struct Case
    {
        const char* name;
        float press;
        float drag; // of the width, after the press
        DoubleSliderView::DragMode mode;
        bool lowMoves;
        bool highMoves;
    };
    // The press at (1/3 + 0.799) / 2, about 0.566, grabs both ends. A press 0.03 inside an end
    // still takes that end alone. A press outside the range takes the end on that side.
    const Case cases[] = {
        { "halfway between: both", (low + high) / 2.0f, 0.1f, DoubleSliderView::DragMode::Both, true, true },
        { "0.03 inside the low end: the low end", low + 0.03f, 0.0f, DoubleSliderView::DragMode::Low, true, false },
        { "0.03 inside the high end: the high end", high - 0.03f, 0.0f, DoubleSliderView::DragMode::High, false, true },
        { "left of the low end: the low end", 0.1f, 0.0f, DoubleSliderView::DragMode::Low, true, false },
        { "right of the high end: the high end", 0.95f, 0.0f, DoubleSliderView::DragMode::High, false, true },
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh control and the default ends, because an earlier case has
        // moved them.
        processor->set("LowCutoff", 200.0f);
        processor->set("HighCutoff", 5000.0f);
        auto slider = make();
        TestWindow window(*slider);
        const float x = pressed(*slider, c.press);
        window.press(at(*slider, c.press));
        EXPECT_EQ(slider->getView().getDragMode(), c.mode) << c.name;
        window.drag(at(*slider, c.press + c.drag));
        // The movement is the difference of two whole-pixel locations, which is how far the
        // pointer really went.
        const float moved = pressed(*slider, c.press + c.drag) - x;
        window.release();
        EXPECT_EQ(slider->getView().getDragMode(), DoubleSliderView::DragMode::None) << c.name;

        // A dragged end goes to the pointer, or both by the pointer's way.
        const bool both = c.mode == DoubleSliderView::DragMode::Both;
        // A single dragged end jumps to the press location x, because its drag is zero. In Both
        // mode each end shifts by the pointer's travel.
        const float expectedLow = c.lowMoves ? (both ? low + moved : x) : low;
        const float expectedHigh = c.highMoves ? (both ? high + moved : x) : high;
        EXPECT_NEAR(locationOf(processor->value("LowCutoff")), expectedLow, 1e-4f) << c.name;
        EXPECT_NEAR(locationOf(processor->value("HighCutoff")), expectedHigh, 1e-4f) << c.name;
    }
}

TEST_F(DoubleSliderContainerTest, BothEndsStopEachAtTheEdgeWhileTheOtherMovesOnAndAPressIsOneUndoStep)
{
    auto slider = make();
    TestWindow window(*slider);
    const float low = locationOf(200.0f);
    const float high = locationOf(5000.0f);
    const float middle = (low + high) / 2.0f;
    // From the middle, about 0.566, a drag of 0.3 would put the high end near 1.099. That is past
    // the bar, so the high end stops at 20000 Hz while the low end moves the full amount.
    window.press(at(*slider, middle));
    window.drag(at(*slider, middle + 0.3f));
    const float moved = pressed(*slider, middle + 0.3f) - pressed(*slider, middle);
    EXPECT_NEAR(locationOf(processor->value("LowCutoff")), low + moved, 1e-4f);
    EXPECT_NEAR(processor->value("HighCutoff"), 20000.0f, 0.5f);
    // This point is about -0.034, which would put the low end far below 0, so it stops at 20 Hz.
    window.drag(at(*slider, middle - 0.6f));
    EXPECT_NEAR(processor->value("LowCutoff"), 20.0f, 1e-3f);
    window.release();

    // One undo restores both ends. With nothing left to undo, the whole press, drag and release
    // was a single step.
    processor->undo();
    EXPECT_NEAR(processor->value("LowCutoff"), 200.0f, 1e-2f);
    EXPECT_NEAR(processor->value("HighCutoff"), 5000.0f, 0.5f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(DoubleSliderContainerTest, TheEndsMayCrossAndTheMiddleRegionThenHasNoWidth)
{
    // The three colours are for the low, middle and high regions, in that order.
    auto slider = make({ Krelix::orange, Krelix::mauve, Krelix::yellow });
    TestWindow window(*slider);
    const float low = locationOf(200.0f);
    // The press lands on the low end, so only that end follows. Dragging it to 0.9 takes it past
    // the high end at about 0.799.
    window.press(at(*slider, low));
    window.drag(at(*slider, 0.9f));
    window.release();
    tick(*slider);
    EXPECT_GT(slider->getView().getLowLocation(), slider->getView().getHighLocation());

    const juce::Image image = snapshotOnBackground(*slider, "crossed");
    const juce::Rectangle<int> view = slider->getView().getBounds();
    // Three pixels below the top of the view is above the handles, so the probe sees region colour
    // only.
    const float y = (float) view.getY() + 3.0f;
    // The low region's colour runs up to the high end, where the high region's takes over, its
    // end over the low region's: no middle colour anywhere, and both handles where their ends are.
    const float lowEnd = slider->getView().getLowLocation();
    const float highEnd = slider->getView().getHighLocation();
    for (float location = 0.05f; location < 1.0f; location += 0.1f)
    {
        const juce::Point<float> probe { at(*slider, location).x + 3.0f, y };
        EXPECT_FALSE(pixelNear(image, probe, Krelix::mauve, 6)) << location;
        // Probes within 0.03 of the high end are skipped, because the two colours meet there.
        if (std::fabs(location - highEnd) > 0.03f)
        {
            EXPECT_TRUE(pixelNear(image, probe, location < highEnd ? Krelix::orange : Krelix::yellow, 3)) << location;
        }
    }
    // Each handle is drawn white at its end's location, halfway down the view.
    for (float end : { lowEnd, highEnd })
        EXPECT_TRUE(pixelNear(image, { (float) view.getX() + end * (float) view.getWidth(), (float) view.getCentreY() },
                              juce::Colours::white, 3))
            << end;
}

TEST_F(DoubleSliderContainerTest, ARightPressOffersBothFrequenciesLowFirstAndMovesNothing)
{
    auto slider = make();
    TestWindow window(*slider);
    // The click at 0.5 lands on the bar, so the view's records and the container's are compared
    // alike.
    window.click(at(*slider, 0.5f), TestWindow::right());
    window.click({ 1.0f, 1.0f }, TestWindow::right()); // the container's own title row
    ASSERT_EQ(delegate.received.size(), 2u);
    for (const auto& records : delegate.received)
    {
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].name, "LOW CUTOFF");
        EXPECT_EQ(records[0].parameter, parameter(Id::LowCutoff));
        EXPECT_EQ(records[1].name, "HIGH CUTOFF");
        EXPECT_EQ(records[1].parameter, parameter(Id::HighCutoff));
    }
    // A right click leaves the low end at its default and adds no undo step.
    EXPECT_EQ(processor->value("LowCutoff"), 200.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(DoubleSliderContainerTest, TheTreesValuesFromAnyThreadMoveTheEndsAtTheNextTick)
{
    auto slider = make();
    // The value is set on another thread and joined, so it is in the tree before the checks.
    std::thread host([&] { processor->set("HighCutoff", 632.46f); });
    host.join();
    // The view still shows 5000 Hz: the new value is picked up only by the tick.
    EXPECT_NEAR(slider->getView().getHighLocation(), locationOf(5000.0f), 1e-4f);
    tick(*slider);
    EXPECT_NEAR(slider->getView().getHighLocation(), 0.5f, 1e-4f);
}

TEST_F(DoubleSliderContainerTest, DrawsThreeRegionsWithHandlesAndDimsTheGreyedOnes)
{
    // A shorter colour list keeps the defaults of the regions it leaves out.
    auto slider = make({ Krelix::orange });
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        slider->setSize((int) (420 * scale), (int) (80 * scale));
        // Region flags are cleared at each scale, so this snapshot starts undimmed.
        slider->setIsGrey(std::vector<bool> { false, false, false });
        tick(*slider);
        const juce::Rectangle<int> view = slider->getView().getBounds();
        const float w = (float) view.getWidth();
        const float x0 = (float) view.getX();
        const float low = x0 + w * locationOf(200.0f);
        const float high = x0 + w * locationOf(5000.0f);
        const float top = (float) view.getY() + 3.0f;  // above the handles
        const float middle = (float) view.getCentreY(); // through them

        const juce::Image image = snapshotOnBackground(*slider, "scale " + juce::String(scale));
        EXPECT_TRUE(pixelNear(image, { (x0 + low) / 2.0f, top }, Krelix::orange, 3)) << scale;
        // The middle and high regions keep their defaults, blue and red, because the list names
        // only the low colour.
        EXPECT_TRUE(pixelNear(image, { (low + high) / 2.0f, top }, Krelix::blue, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, { (high + x0 + w) / 2.0f, top }, Krelix::red, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, { low, middle }, juce::Colours::white, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, { high, middle }, juce::Colours::white, 3)) << scale;

        // Region flags dim each region on its own; the control's grey dims the middle.
        slider->setIsGrey(std::vector<bool> { true, false, false });
        tick(*slider);
        const juce::Image dimmed = snapshotOnBackground(*slider, "low region grey scale " + juce::String(scale));
        // A greyed region is drawn at alpha 0.3 over the background.
        EXPECT_TRUE(pixelNear(dimmed, { (x0 + low) / 2.0f, top }, onBackground(Krelix::orange.withAlpha(0.3f)), 3));
        EXPECT_TRUE(pixelNear(dimmed, { (low + high) / 2.0f, top }, Krelix::blue, 3));
        // Region flags are cleared before the whole control is greyed, so only the control's grey
        // can dim the middle.
        slider->setIsGrey(std::vector<bool> { false, false, false });
        slider->setIsGrey(true);
        tick(*slider);
        const juce::Image grey = snapshotOnBackground(*slider, "grey scale " + juce::String(scale));
        EXPECT_TRUE(pixelNear(grey, { (low + high) / 2.0f, top }, onBackground(Krelix::blue.withAlpha(0.3f)), 3));
        EXPECT_TRUE(pixelNear(grey, { (x0 + low) / 2.0f, top }, Krelix::orange, 3));
        // Resets the grey so the next scale starts undimmed.
        slider->setIsGrey(false);
    }
}

TEST_F(DoubleSliderContainerTest, AnEndTheTreeDoesNotHoldIsGoneBeforeTheOtherListens)
{
    // A design's error: the low end names a parameter the tree does not hold. The high end's
    // listener reads both ends' settings on any thread from the moment it is registered.
    WatchedTree watched({ "HighCutoff" });
    // The control is not attached here, so nothing is read before attach.
    DoubleSliderContainer slider(parameter(Id::LowCutoff), parameter(Id::HighCutoff), "range", {});
    std::vector<bool> lowWhileListening;
    // Called on each read of the watched tree. It records whether the low end's settings existed
    // at that moment.
    watched.onRead = [&] { lowWhileListening.push_back(slider.getView().lowSettings != nullptr); };
    slider.attach(watched.tree());
    watched.onRead = nullptr;
    // At least one read must happen during attach, or the next check proves nothing.
    ASSERT_FALSE(lowWhileListening.empty());
    EXPECT_EQ(std::count(lowWhileListening.begin(), lowWhileListening.end(), true), 0);
    EXPECT_EQ(slider.getView().lowSettings, nullptr);
    // The high end is still bound even though the low end was dropped.
    EXPECT_NE(slider.getView().highHostParameter, nullptr);
}
