/*
 * Tests a container whose view draws the combined response of two filters, each bound to a group
 * of cutoff, resonance, gain and on parameters, with a draggable handle, a read-out label and an
 * on switch for each. A press picks the nearer handle, and a drag then writes that filter's cutoff
 * and resonance, or its gain for a peak filter, as one undo step. A right press sends the delegate
 * the cutoffs to edit. Tree values reach the view only at the next tick, and the engine's reported
 * values, fed through kernel feedback, replace the tree's in the read-outs. The helpers map
 * frequencies and levels to view pixels so that drawing and hit tests can be checked.
 */
#include "dsp/Common/Math/DSPMath.h"
#include "support/TestWindow.h"
#include "support/WatchedTree.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/Filter/DoubleFilterContainer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Id = WidgetParameterList;

// A band from 200 to 5000 Hz: the first filter, a low-pass, over the High* parameters (5000 Hz,
// 6 dB), the second, a high-pass, over the Low* ones (200 Hz, 0 dB); both switched on.
class DoubleFilterContainerTest : public WidgetTest
{
protected:
    // Members in the group's order: cutoff, resonance, gain, on.
    FilterParameterGroup highGroup()
    {
        return { parameter(Id::HighCutoff), parameter(Id::HighResonance), parameter(Id::HighGain), parameter(Id::HighOn) };
    }
    FilterParameterGroup lowGroup()
    {
        return { parameter(Id::LowCutoff), parameter(Id::LowResonance), parameter(Id::LowGain), parameter(Id::LowOn) };
    }

    std::unique_ptr<DoubleFilterContainer> make(FilterParameterGroup first, FilterParameterGroup second,
                                                int width = 330, int height = 201)
    {
        // The delegate is set before attach, and the tick after sizing makes the handles show the
        // tree's values.
        auto filter = std::make_unique<DoubleFilterContainer>(first, second, "filters");
        filter->delegate = &delegate;
        filter->attach(tree());
        filter->setSize(width, height);
        tick(*filter);
        return filter;
    }
    std::unique_ptr<DoubleFilterContainer> make() { return make(highGroup(), lowGroup()); }

    // The engine's values as it reports them while nothing modulates the filters: the tree's, the
    // cutoffs as pitches.
    void reportTreeValues()
    {
        // The engine reports cutoffs as pitches, so each tree frequency is converted first;
        // resonances and gains go in unchanged.
        for (Id::Id id : { Id::HighCutoff, Id::LowCutoff })
            kernel().setFeedbackValue(id, 0, KrelixDSP::pitchFromFrequency(processor->value(parameter(id)->name.c_str())));
        for (Id::Id id : { Id::HighResonance, Id::LowResonance, Id::HighGain, Id::LowGain })
            kernel().setFeedbackValue(id, 0, processor->value(parameter(id)->name.c_str()));
    }

    // A point of the view, in the container's coordinates.
    static juce::Point<float> inView(DoubleFilterContainer& filter, juce::Point<int> point)
    {
        // Shifts a point by the view's position inside the container so it can be passed to the
        // window.
        return (filter.getView().getPosition() + point).toFloat();
    }

    // The view's column of a frequency, and its row of a level.
    static float columnOf(const DoubleFilterView& view, float frequency)
    {
        // Eleven octaves from 12 Hz across the width: 12 Hz is column 0, 24 Hz is width / 11, and
        // 1000 Hz is about 0.58 of the width.
        return std::log2(frequency / 12.0f) * (float) view.getWidth() / 11.0f;
    }
    static float rowOf(const DoubleFilterView& view, float dB)
    {
        // +24 dB at the top row, -24 dB at the bottom, 0 dB at mid-height; for example, -12 dB
        // lies three quarters of the way down.
        return (float) view.getHeight() * (1.0f - (dB + 24.0f) / 48.0f);
    }
};
} // namespace

TEST_F(DoubleFilterContainerTest, APressPicksTheNearerHandleAndATieTheSecond)
{
    // With the first resonance at 0, like the second, both handles sit on the same row, as
    // asserted below.
    processor->set("HighResonance", 0.0f);
    auto filter = make();
    DoubleFilterView& view = filter->getView();
    // Handles on one row, an even number of pixels apart, so that a pixel lies midway.
    for (float f = 5000.0f; (view.getHandle(0).x + view.getHandle(1).x) % 2 != 0; f *= 1.002f)
    {
        processor->set("HighCutoff", f);
        tick(*filter);
    }
    const juce::Point<int> first = view.getHandle(0);
    const juce::Point<int> second = view.getHandle(1);
    ASSERT_EQ(first.y, second.y);
    struct Case
    {
        const char* name;
        juce::Point<int> press;
        bool picksFirst;
    };
    const Case cases[] = {
        { "midway", { (first.x + second.x) / 2, first.y + 30 }, false },
        { "nearer the first", { first.x - 10, first.y - 20 }, true },
        { "nearer the second", { second.x + 10, second.y + 20 }, false },
    };
    for (const Case& c : cases)
    {
        const float firstBefore = processor->value("HighCutoff");
        const float secondBefore = processor->value("LowCutoff");
        TestWindow window(*filter);
        window.press(inView(*filter, c.press));
        EXPECT_EQ(view.getIsDraggingFirst(), c.picksFirst) << c.name;
        window.release();
        // A press moves the picked handle to the press point, so only that filter's cutoff
        // changes.
        EXPECT_EQ(processor->value("HighCutoff") != firstBefore, c.picksFirst) << c.name;
        EXPECT_EQ(processor->value("LowCutoff") != secondBefore, !c.picksFirst) << c.name;
        // The press undoes at once.
        processor->undo();
        EXPECT_EQ(processor->value("HighCutoff"), firstBefore) << c.name;
        EXPECT_EQ(processor->value("LowCutoff"), secondBefore) << c.name;
        tick(*filter);
    }
}

TEST_F(DoubleFilterContainerTest, ADragSpreadsTheCutoffInPitchAndStopsAtTheAxisEndsWhileTheHandleFollows)
{
    auto filter = make();
    DoubleFilterView& view = filter->getView();
    TestWindow window(*filter);
    window.press(inView(*filter, view.getHandle(0)));
    // Right of and above the view, outside it.
    const juce::Point<int> beyond(view.getWidth() + 25, -25);
    window.drag(inView(*filter, beyond));
    // Cutoff and resonance clamp at the axis ends, 20000 Hz and 24 dB, while the handle still sits
    // at the pointer.
    EXPECT_EQ(processor->value("HighCutoff"), 20000.0f);
    EXPECT_EQ(processor->value("HighResonance"), 24.0f);
    EXPECT_EQ(view.getHandle(0), beyond);
    const juce::Point<int> middle(view.getWidth() / 2, view.getHeight() / 2);
    window.drag(inView(*filter, middle));
    // Halfway in pitch between 20 and 20000 Hz.
    EXPECT_NEAR(processor->value("HighCutoff"), 632.46f, 632.46f * 0.01f);
    EXPECT_NEAR(processor->value("HighResonance"), 0.0f, 0.3f);
    window.release();
    EXPECT_FALSE(view.getIsDragging());
}

TEST_F(DoubleFilterContainerTest, APeakFilterTakesItsGainFromTheHeightOverTheResonancesBounds)
{
    auto filter = make();
    filter->setType(0, BiquadFilterType::Peak);
    processor->set("HighGain", -12.0f);
    tick(*filter);
    DoubleFilterView& view = filter->getView();
    // The drawn handle follows the gain; picking still goes by the resonance.
    snapshotOnBackground(*filter, "peak");
    // For a peak filter the drawn handle sits at the gain's row, -12 dB, while the hit-test handle
    // stays at the resonance's row, 6 dB.
    EXPECT_NEAR(view.getHandlePath(0).getBounds().getCentreY(), rowOf(view, -12.0f), 0.5f);
    EXPECT_EQ(view.getHandle(0).y, (int) rowOf(view, 6.0f));

    TestWindow window(*filter);
    window.press(inView(*filter, view.getHandle(0)));
    // A quarter of the height down is +12 dB by rowOf, which is written to the gain while the
    // resonance stays at 6.
    window.drag(inView(*filter, { view.getHandle(0).x, view.getHeight() / 4 }));
    window.release();
    EXPECT_NEAR(processor->value("HighGain"), 12.0f, 0.3f);
    EXPECT_EQ(processor->value("HighResonance"), 6.0f);
}

TEST_F(DoubleFilterContainerTest, WithBothFiltersOffAPressDragsNothingAndTheCurveIsFlatAndGrey)
{
    processor->set("HighOn", 0.0f);
    processor->set("LowOn", 0.0f);
    auto filter = make();
    DoubleFilterView& view = filter->getView();
    EXPECT_FALSE(view.isOn(0) || view.isOn(1));
    TestWindow window(*filter);
    window.press(inView(*filter, view.getHandle(0)));
    // With both filters off, a press picks no handle, writes nothing and adds no undo step.
    EXPECT_FALSE(view.getIsDragging());
    window.release();
    EXPECT_EQ(processor->value("HighCutoff"), 5000.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    snapshotOnBackground(*filter, "both off");
    const std::vector<juce::Point<float>> points = pointsOf(view.getResponsePath());
    ASSERT_GT(points.size(), (size_t) view.getWidth());
    // From point 1 on, every point of the response lies at mid-height, 0 dB.
    for (size_t i = 1; i <= (size_t) view.getWidth(); ++i)
        EXPECT_FLOAT_EQ(points[i].y, (float) view.getHeight() / 2.0f) << i;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(view.getLabel(i).findColour(juce::Label::textColourId), juce::Colours::grey) << i;
        EXPECT_TRUE(view.getHandlePath(i).isEmpty()) << i;
    }

    // A switch turns its filter back on; setCurrentState does too.
    processor->set("LowOn", 1.0f);
    // The tree switches the second filter back on, and setCurrentState switches the first.
    filter->setCurrentState(0, true);
    tick(*filter);
    EXPECT_TRUE(view.isOn(0) && view.isOn(1));
    EXPECT_EQ(view.getLabel(1).findColour(juce::Label::textColourId), juce::Colours::white);
}

TEST_F(DoubleFilterContainerTest, ARightPressOffersTheSecondCutoffThenTheFirst)
{
    auto filter = make();
    TestWindow window(*filter);
    // One request with two entries: the second filter's cutoff first, each named in capitals.
    window.click(inView(*filter, { 60, 120 }), TestWindow::right());
    ASSERT_EQ(delegate.received.size(), 1u);
    ASSERT_EQ(delegate.received[0].size(), 2u);
    EXPECT_EQ(delegate.received[0][0].name, "LOW CUTOFF");
    EXPECT_EQ(delegate.received[0][0].parameter, parameter(Id::LowCutoff));
    EXPECT_EQ(delegate.received[0][1].name, "HIGH CUTOFF");
    EXPECT_EQ(delegate.received[0][1].parameter, parameter(Id::HighCutoff));
    EXPECT_EQ(processor->value("HighCutoff"), 5000.0f);
}

TEST_F(DoubleFilterContainerTest, AFilterWithoutFrequencyOrResonanceIsAbsent)
{
    struct Case
    {
        const char* name;
        FilterParameterGroup second;
    };
    // Both cases lack a resonance for the second filter: one has no group at all, the other has a
    // group with no resonance or gain.
    const Case cases[] = {
        { "no second filter", {} },
        { "no resonance", { parameter(Id::LowCutoff), nullptr, nullptr, parameter(Id::LowOn) } },
    };
    for (const Case& c : cases)
    {
        delegate.received.clear();
        auto filter = make(highGroup(), c.second);
        DoubleFilterView& view = filter->getView();
        EXPECT_TRUE(view.isPresent(0)) << c.name;
        EXPECT_FALSE(view.isPresent(1) || view.isOn(1)) << c.name;
        EXPECT_EQ(view.getStateButton(1), nullptr) << c.name;
        // An absent filter cannot be switched on.
        filter->setCurrentState(1, true);
        tick(*filter);
        EXPECT_FALSE(view.isOn(1)) << c.name;
        const juce::Image image = snapshotOnBackground(*filter, c.name);
        EXPECT_TRUE(view.getHandlePath(1).isEmpty()) << c.name;

        TestWindow window(*filter);
        // A press near the left edge picks the first filter and sets its cutoff low, under 100 Hz,
        // leaving the absent filter's 200 Hz untouched.
        window.click(inView(*filter, { 10, 150 }));
        EXPECT_LT(processor->value("HighCutoff"), 100.0f) << c.name;
        EXPECT_EQ(processor->value("LowCutoff"), 200.0f) << c.name;
        processor->set("HighCutoff", 5000.0f);
        window.click(inView(*filter, { 10, 150 }), TestWindow::right());
        // The right press then offers only the first filter's cutoff.
        ASSERT_EQ(delegate.received.size(), 1u) << c.name;
        ASSERT_EQ(delegate.received[0].size(), 1u) << c.name;
        EXPECT_EQ(delegate.received[0][0].parameter, parameter(Id::HighCutoff)) << c.name;
    }
}

TEST_F(DoubleFilterContainerTest, TheReadOutsShowEachFiltersValuesAndTheEnginesWhileItReportsThem)
{
    auto filter = make();
    DoubleFilterView& view = filter->getView();
    processor->set("HighCutoff", 1000.0f);
    processor->set("HighResonance", 3.0f);
    reportTreeValues();
    tick(*filter);
    // Each read-out shows the cutoff in whole Hz and the resonance with one decimal, on two lines.
    EXPECT_EQ(view.getLabel(0).getText(), "1000 Hz\n3.0 dB");
    EXPECT_EQ(view.getLabel(1).getText(), "200 Hz\n0.0 dB");
    EXPECT_EQ(view.getLabel(0).findColour(juce::Label::textColourId), juce::Colours::white);

    // The engine's values: cutoffs as pitches, levels in dB.
    kernel().setFeedbackValue(Id::HighCutoff, 0, 69.0f); // 440 Hz
    kernel().setFeedbackValue(Id::HighResonance, 0, -2.5f);
    kernel().setFeedbackValue(Id::LowCutoff, 0, KrelixDSP::pitchFromFrequency(100.0f));
    tick(*filter);
    EXPECT_EQ(view.getLabel(0).getText(), "440 Hz\n-2.5 dB");
    EXPECT_EQ(view.getLabel(1).getText(), "100 Hz\n0.0 dB");
    snapshotOnBackground(*filter, "modulated");
    // When the engine's values differ from the tree's, a second, modulated response is drawn.
    EXPECT_FALSE(view.getModulatedResponsePath().isEmpty());

    filter->setIsGrey(true);
    tick(*filter);
    // Grey goes back to the tree's values and greys the labels.
    EXPECT_EQ(view.getLabel(0).getText(), "1000 Hz\n3.0 dB");
    EXPECT_EQ(view.getLabel(0).findColour(juce::Label::textColourId), juce::Colours::grey);
}

TEST_F(DoubleFilterContainerTest, TheTreesValuesFromAnyThreadMoveTheHandlesAtTheNextTick)
{
    auto filter = make();
    DoubleFilterView& view = filter->getView();
    const juce::Point<int> before = view.getHandle(1);
    std::thread host([&] {
        processor->set("LowCutoff", 800.0f);
        processor->set("LowResonance", -12.0f);
        processor->set("LowOn", 0.0f);
    });
    host.join();
    // Until the tick, the values set on the other thread move neither the handle nor the on state.
    EXPECT_EQ(view.getHandle(1), before);
    EXPECT_TRUE(view.isOn(1));
    tick(*filter);
    // Handle coordinates are truncated to ints: column of 800 Hz and row of -12 dB.
    EXPECT_EQ(view.getHandle(1), juce::Point<int>((int) columnOf(view, 800.0f), (int) rowOf(view, -12.0f)));
    EXPECT_FALSE(view.isOn(1));
}

TEST_F(DoubleFilterContainerTest, DrawsTheBandOfBothFiltersWithTheirHandlesAndSwitches)
{
    auto filter = make();
    filter->setMainColor(Krelix::green);
    reportTreeValues();
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        filter->setSize((int) (330 * scale), (int) (201 * scale));
        tick(*filter);
        const juce::Image image = snapshotOnBackground(*filter, "scale " + juce::String(scale));
        DoubleFilterView& view = filter->getView();
        const juce::Point<float> origin = view.getPosition().toFloat();
        // Inside the band the response is near 0 dB: filled just below mid-height, empty well above.
        const float column = columnOf(view, 1000.0f);
        // At 1000 Hz, inside the band, the fill reaches -2 dB but not +12 dB.
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(column, rowOf(view, -2.0f)), Krelix::green, 12)) << scale;
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(column, rowOf(view, 12.0f)), Krelix::background, 3))
            << scale;
        // Outside it, far below the low cutoff, nothing is filled above the floor.
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(columnOf(view, 14.0f), rowOf(view, -12.0f)),
                              Krelix::background, 3))
            << scale;
        // Each handle in its own shade of the main colour.
        for (int i = 0; i < 2; ++i)
        {
            const juce::Point<float> centre = origin + view.getHandlePath(i).getBounds().getCentre();
            // The first handle is drawn in the main colour brightened by 0.2, the second darkened
            // by 0.2.
            EXPECT_TRUE(pixelNear(image, centre, i == 0 ? Krelix::green.brighter(0.2f) : Krelix::green.darker(0.2f), 3))
                << scale << " handle " << i;
        }
        // The switches, on: the second's at the left, the first's at the right.
        const juce::Rectangle<int> second = view.getStateButton(1)->getBounds();
        const juce::Rectangle<int> first = view.getStateButton(0)->getBounds();
        EXPECT_LT(second.getRight(), first.getX());
        EXPECT_EQ(view.getStateButton(0)->getMainColor(), Krelix::green.brighter(0.2f));
        // A pixel 1.5 in from the first switch's bottom-left corner shows the switch's on colour.
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>((float) first.getX() + 1.5f, (float) first.getBottom() - 1.5f),
                              Krelix::green.brighter(0.2f), 3))
            << scale;
    }
}

TEST_F(DoubleFilterContainerTest, AFilterTheTreeDoesNotHoldIsGoneBeforeTheOtherListens)
{
    // A design's error: the second filter names parameters the tree does not hold. The first
    // filter's listener reads both filters' settings on any thread from the moment it is
    // registered.
    WatchedTree watched({ "HighCutoff", "HighResonance" });
    DoubleFilterContainer filter(highGroup(), lowGroup(), "filters");
    std::vector<bool> secondWhileListening;
    // Records, at every read the tree sees while the filter attaches, whether the second filter
    // still counts as present; it must already be absent at each one.
    watched.onRead = [&] { secondWhileListening.push_back(filter.getView().isPresent(1)); };
    filter.attach(watched.tree());
    // Cleared so that later reads append nothing to the record.
    watched.onRead = nullptr;
    ASSERT_FALSE(secondWhileListening.empty());
    EXPECT_EQ(std::count(secondWhileListening.begin(), secondWhileListening.end(), true), 0);
    EXPECT_TRUE(filter.getView().isPresent(0));
    EXPECT_FALSE(filter.getView().isPresent(1));
}
