#include "SampleFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace
{
class SampleViewContainerTest : public SampleViewTest
{
protected:
    SampleControlView& cursors(SampleViewContainer& control) { return control.getView().getWindow().getControlView(); }
    SampleWaveform& waveform(SampleViewContainer& control) { return control.getView().getWindow().getWaveform(0); }

    // Where a cursor is drawn, in the control's coordinates: its middle.
    juce::Point<float> cursorAt(SampleViewContainer& control, int index)
    {
        return control.getLocalArea(&cursors(control), cursors(control).getCursor(index).getBounds()).toFloat().getCentre();
    }
};
} // namespace

TEST_F(SampleViewContainerTest, ShowsItsEightParametersAtAttachAndEveryChangeAtTheNextTick)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<Id::Id, float>> values;
        float amplitude;
        bool reversed;
        float start, end, loopStart;
        bool looping;
        float crossfade;
    } cases[] = {
        { "defaults", {}, 1.0f, false, 0.0f, 1.0f, 0.2f, false, 0.5f },
        { "gain -6 dB", { { Id::SampleGain, -6.0f } }, 0.5011872f, false, 0.0f, 1.0f, 0.2f, false, 0.5f },
        { "reversed", { { Id::SampleReverse, 1.0f } }, 1.0f, true, 0.0f, 1.0f, 0.2f, false, 0.5f },
        { "cursors", { { Id::SampleStart, 25.0f }, { Id::SampleEnd, 75.0f }, { Id::SampleLoopStart, 40.0f } }, 1.0f,
          false, 0.25f, 0.75f, 0.4f, false, 0.5f },
        { "loop with crossfade", { { Id::SampleLoopOn, 1.0f }, { Id::SampleCrossfade, 30.0f } }, 1.0f, false, 0.0f, 1.0f,
          0.2f, true, 0.3f },
        { "loop without crossfade", { { Id::SampleLoopOn, 1.0f }, { Id::SampleLoopMode, 1.0f } }, 1.0f, false, 0.0f,
          1.0f, 0.2f, true, 0.0f },
        { "no loop", { { Id::SampleLoopOn, 1.0f }, { Id::SampleLoopMode, 2.0f } }, 1.0f, false, 0.0f, 1.0f, 0.2f, false,
          0.0f },
    };
    for (const bool beforeAttach : { true, false })
        for (const auto& c : cases)
        {
            const std::string name = std::string(c.name) + (beforeAttach ? ", before attach" : ", then a tick");
            processor = makeProcessor(std::make_unique<DisplayParameterList>());
            std::unique_ptr<SampleViewContainer> control;
            if (!beforeAttach)
                control = make();
            for (const auto& [id, v] : c.values)
                set(id, v);
            if (beforeAttach)
                control = make();
            else
                tick(*control);
            SampleControlView& layer = cursors(*control);
            EXPECT_FLOAT_EQ(waveform(*control).getAmplitudeFactor(), c.amplitude) << name;
            EXPECT_EQ(waveform(*control).isReversed(), c.reversed) << name;
            EXPECT_FLOAT_EQ(layer.getCursor(SampleControlView::startCursor).getValue(), c.start) << name;
            EXPECT_FLOAT_EQ(layer.getCursor(SampleControlView::endCursor).getValue(), c.end) << name;
            EXPECT_FLOAT_EQ(layer.getCursor(SampleControlView::loopStartCursor).getValue(), c.loopStart) << name;
            EXPECT_EQ(layer.isLooping(), c.looping) << name;
            EXPECT_EQ(layer.getCursor(SampleControlView::loopStartCursor).isVisible(), c.looping) << name;
            EXPECT_FLOAT_EQ(layer.getCrossfade(), c.crossfade) << name;
        }
}

TEST_F(SampleViewContainerTest, ValuesFromAnyThreadShowOnceAsTheLatestAtTheTick)
{
    auto control = make();
    std::thread automation([&] {
        set(Id::SampleStart, 10.0f);
        set(Id::SampleStart, 30.0f);
        set(Id::SampleGain, 6.0f);
    });
    automation.join();
    SampleCursor& start = cursors(*control).getCursor(SampleControlView::startCursor);
    EXPECT_EQ(start.getValue(), 0.0f);
    tick(*control);
    EXPECT_FLOAT_EQ(start.getValue(), 0.3f);
    EXPECT_FLOAT_EQ(waveform(*control).getAmplitudeFactor(), std::pow(10.0f, 0.3f));
    EXPECT_EQ(start.getX(), 120);
}

TEST_F(SampleViewContainerTest, TheLoopZoneRunsFromLoopStartToEndNarrowedAtTheTopByTheCrossfade)
{
    set(Id::SampleLoopStart, 20.0f);
    set(Id::SampleEnd, 80.0f);
    set(Id::SampleCrossfade, 50.0f);
    set(Id::SampleLoopOn, 1.0f);
    const juce::Colour zone = onBackground(Krelix::blue.withAlpha(0.2f));
    // Shares of the 400-pixel width probed along the top and bottom rows, away from the cursors.
    const struct
    {
        float mode;
        std::vector<float> topIn, topOut, bottomIn, bottomOut;
    } cases[] = {
        // Bottom from 0.2 to 0.8 of the width, top from 0.35 to 0.65.
        { 0.0f, { 0.4f, 0.6f }, { 0.3f, 0.7f, 0.1f }, { 0.25f, 0.7f }, { 0.15f, 0.9f } },
        // Without crossfade a rectangle.
        { 1.0f, { 0.25f, 0.7f }, { 0.15f, 0.9f }, { 0.25f, 0.7f }, { 0.15f, 0.9f } },
        // No loop: no zone.
        { 2.0f, {}, { 0.25f, 0.4f, 0.7f }, {}, { 0.25f, 0.4f, 0.7f } },
    };
    for (const auto& c : cases)
    {
        set(Id::SampleLoopMode, c.mode);
        auto control = make();
        const juce::Image image = snapshotOnBackground(*control, "loop mode " + juce::String(c.mode));
        for (const auto& [shares, y, inside] : { std::tuple(c.topIn, 2.0f, true), std::tuple(c.topOut, 2.0f, false),
                                                 std::tuple(c.bottomIn, 197.0f, true), std::tuple(c.bottomOut, 197.0f, false) })
            for (const float x : shares)
                EXPECT_TRUE(pixelNear(image, { 400.0f * x, y }, inside ? zone : Krelix::background))
                    << "mode " << c.mode << " at " << x << ", " << y;
    }
}

TEST_F(SampleViewContainerTest, DraggingACursorSetsItsParameterClampedToTheSampleWithoutAGesture)
{
    set(Id::SampleLoopOn, 1.0f);
    const struct
    {
        int cursor;
        Id::Id parameter;
        float toX;
        float expected;
    } cases[] = {
        { SampleControlView::endCursor, Id::SampleEnd, 600.0f, 100.0f },  // beyond the right edge
        { SampleControlView::startCursor, Id::SampleStart, 100.0f, 25.0f },
        { SampleControlView::startCursor, Id::SampleStart, -80.0f, 0.0f }, // beyond the left edge
        { SampleControlView::loopStartCursor, Id::SampleLoopStart, 200.0f, 50.0f },
        { SampleControlView::endCursor, Id::SampleEnd, 300.0f, 75.0f },
    };
    auto control = make();
    TestWindow window(*control);
    for (const auto& c : cases)
    {
        HostRecorder host(processor->host(parameter(c.parameter)->name.c_str()));
        const juce::Point<float> from = cursorAt(*control, c.cursor);
        window.dragFrom(from, { c.toX, from.y });
        EXPECT_FLOAT_EQ(value(c.parameter), c.expected) << c.cursor << " to " << c.toX;
        EXPECT_EQ(host.gestureStarts, 0);
        tick(*control);
        EXPECT_NEAR(cursors(*control).getCursor(c.cursor).getValue(), c.expected / 100.0f, 1e-6f);
    }
    // Presses on the cursors never reached the zoom behind them; a press between them does.
    EXPECT_EQ(control->getView().getZoom(), 1.0f);
    window.dragFrom({ 250.0f, 100.0f }, { 250.0f, 150.0f });
    EXPECT_GT(control->getView().getZoom(), 1.0f);
}

TEST_F(SampleViewContainerTest, ACursorMoveJoinsTheCurrentUndoStep)
{
    auto control = make();
    ParameterSetter::setByUser(tree(), processor->host("SampleGain"), -6.0f); // a step of its own
    TestWindow window(*control);
    window.dragFrom(cursorAt(*control, SampleControlView::endCursor), { 200.0f, 100.0f });
    ASSERT_FLOAT_EQ(value(Id::SampleEnd), 50.0f);
    processor->undo();
    EXPECT_FLOAT_EQ(value(Id::SampleEnd), 100.0f);
    EXPECT_FLOAT_EQ(value(Id::SampleGain), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(SampleViewContainerTest, CroppingHandsTheOwnerTheSelectionAndThenSelectsTheWholeSample)
{
    for (const bool withOwner : { true, false })
    {
        auto control = make();
        TestSampleOwner owner(*control);
        if (!withOwner)
            control->setDelegate(nullptr);
        set(Id::SampleStart, 10.0f);
        set(Id::SampleEnd, 60.0f);
        control->cropSample();
        const std::vector<std::pair<float, float>> expected =
            withOwner ? std::vector<std::pair<float, float>> { { 0.1f, 0.6f } } : std::vector<std::pair<float, float>> {};
        EXPECT_EQ(owner.crops, expected) << withOwner;
        EXPECT_EQ(value(Id::SampleStart), 0.0f) << withOwner;
        EXPECT_EQ(value(Id::SampleEnd), 100.0f) << withOwner;
        tick(*control);
        EXPECT_EQ(cursors(*control).getCursor(SampleControlView::endCursor).getValue(), 1.0f);
    }
}

TEST_F(SampleViewContainerTest, ARightClickReportsTheControlWithoutAParameter)
{
    auto control = make();
    control->delegate = &delegate;
    TestWindow window(*control);
    window.click({ 250.0f, 100.0f }, TestWindow::right());
    ASSERT_EQ(delegate.received.size(), 1u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, juce::String("SAMPLE DISPLAY"));
    EXPECT_EQ(delegate.received[0][0].parameter, nullptr);
    EXPECT_EQ(control->getView().getZoom(), 1.0f);
}
