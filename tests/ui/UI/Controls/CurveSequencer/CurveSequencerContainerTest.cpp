#include "support/ControlFixture.h"
#include "support/FakeProcessor.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerContainer.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Sixteen levels (0 to 1) and sixteen curve types (0 to 4): the sequencer with its footer.
class CurveStepList : public ParameterList
{
public:
    CurveStepList() : ParameterList(32)
    {
        for (int step = 1; step <= 16; ++step)
        {
            add(step - 1, "Level" + twoDigits(step), 0.0f, 1.0f, 0.5f, UnitPlain, { NotSmoothed });
            add(step + 15, "Curve" + twoDigits(step), 0.0f, 4.0f, 0.0f, UnitInteger, { NotSmoothed });
        }
    }

    std::vector<int64_t> getFavourites() override { return {}; }
};

// The motion sequencer's 16 steps (0 to 1, 0.5 by default).
class CurveSequencerContainerTest : public ControlTest
{
protected:
    static std::string stepName(int index) { return "MotionSeqStep" + twoDigits(index + 1); }

    std::unique_ptr<CurveSequencerContainer> make(std::vector<Parameter*> parameters,
                                                  juce::AudioProcessorValueTreeState& into)
    {
        auto sequencer = std::make_unique<CurveSequencerContainer>(
            parameters[0], std::vector<Parameter*>(parameters.begin() + 1, parameters.end()), "Sequencer");
        sequencer->delegate = &delegate;
        sequencer->attach(into);
        sequencer->setSize(326, 240); // a grid of 320 x 202 at scale 1
        tick(*sequencer);
        return sequencer;
    }

    // With the curve types of a processor over CurveStepList.
    std::unique_ptr<CurveSequencerContainer> makeWithCurves(FakeProcessor& fake)
    {
        std::vector<Parameter*> parameters;
        for (int id = 0; id < 32; ++id)
            parameters.push_back(fake.parameters->getDSPParameter(id));
        return make(parameters, fake.tree);
    }

    std::unique_ptr<CurveSequencerContainer> make()
    {
        std::vector<Parameter*> steps;
        for (int i = 0; i < 16; ++i)
            steps.push_back(parameter(stepName(i).c_str()));
        return make(steps, tree());
    }

    // As the instrument's editor sets it up: 25 unlabelled lines at i / 24, centred on 0.5.
    static void likeTheInstrument(CurveSequencerContainer& sequencer)
    {
        std::vector<CurveSequencerGrid::Line> lines;
        for (int i = 0; i < 25; ++i)
            lines.push_back({ (float) i / 24.0f, {}, false, 0.4f });
        sequencer.setLines(lines);
        sequencer.setReferecenceValues(0.5f, 0.5f);
    }

    // A point over a step at a level (0 to 1) of the level area, in the container's coordinates;
    // across lies within the step, 0 to 1.
    static juce::Point<float> at(CurveSequencerContainer& sequencer, int step, float level, float across = 0.5f)
    {
        CurveSequencerGrid& grid = sequencer.getGrid();
        const float stepWidth = (float) grid.getWidth() / (float) sequencer.getSequencerLength();
        return grid.getPosition().toFloat()
               + juce::Point<float>(((float) step + across) * stepWidth, grid.getBodyHeight() * (1.0f - level));
    }

    void setStep(int index, float level) { processor->set(stepName(index).c_str(), level); }
    float stepValue(int index) { return processor->value(stepName(index).c_str()); }
};
} // namespace

TEST_F(CurveSequencerContainerTest, SnapTakesTheNearestGuideLineAsTheStepsSeeIt)
{
    const struct
    {
        bool instrumentLines;
        bool snap;
        float level;
        float written;
    } cases[] = {
        { true, true, 0.51f, 0.5f },
        { false, true, 0.7f, 2.0f / 3.0f }, // nearer than 3/4
        { false, false, 0.7f, 0.7f },
        { true, true, 0.99f, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto sequencer = make();
        if (c.instrumentLines)
            likeTheInstrument(*sequencer);
        sequencer->setSnap(c.snap);
        TestWindow window(*sequencer);
        window.click(at(*sequencer, 3, c.level));
        EXPECT_NEAR(stepValue(3), c.written, 1e-3f) << c.level << " snap " << c.snap;
        EXPECT_EQ(stepValue(2), 0.5f);
    }
}

TEST_F(CurveSequencerContainerTest, ADragPaintsEveryStepItCrossesAsOneUndoStep)
{
    auto sequencer = make();
    TestWindow window(*sequencer);
    window.dragFrom(at(*sequencer, 3, 0.25f), at(*sequencer, 9, 0.25f));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(stepValue(i), i >= 3 && i <= 9 ? 0.25f : 0.5f, 1e-3f) << i;

    // The tick draws the new levels and chains each step's end to the next one's level.
    tick(*sequencer);
    EXPECT_NEAR(sequencer->getStep(9).getValue(), 0.25f, 1e-3f);
    EXPECT_NEAR(sequencer->getStep(9).nextValue, 0.5f, 1e-3f);
    EXPECT_NEAR(sequencer->getStep(2).nextValue, 0.25f, 1e-3f);

    processor->undo();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stepValue(i), 0.5f) << i;
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(CurveSequencerContainerTest, AShorterSequenceHidesTheRestAndLeadsBackToTheFirstStep)
{
    auto sequencer = make();
    sequencer->setSequencerLength(7);
    const CurveSequencerGrid& grid = sequencer->getGrid();
    const float stepWidth = (float) grid.getWidth() / 7.0f;
    for (int i = 0; i < 16; ++i)
    {
        const CurveSequencerStep& step = sequencer->getStep(i);
        EXPECT_EQ(step.isVisible(), i < 7) << i;
        if (i < 7)
        {
            EXPECT_EQ(step.getBounds(), juce::Rectangle<int>((int) std::floor(stepWidth * (float) i) + grid.getX(),
                                                             grid.getY(), (int) std::ceil(stepWidth), grid.getHeight()))
                << i;
        }
    }

    setStep(0, 0.2f);
    tick(*sequencer);
    EXPECT_NEAR(sequencer->getStep(6).nextValue, 0.2f, 1e-6f);

    // Right of the last visible step: still the last one.
    TestWindow window(*sequencer);
    window.click(grid.getBounds().toFloat().getTopRight() + juce::Point<float>(-1.0f, grid.getBodyHeight() * 0.1f));
    EXPECT_NEAR(stepValue(6), 0.9f, 0.01f);
    EXPECT_EQ(stepValue(7), 0.5f);

    // Lengths outside 1 to 16 are kept inside.
    sequencer->setSequencerLength(0);
    EXPECT_EQ(sequencer->getSequencerLength(), 1);
    EXPECT_EQ(sequencer->getStep(0).getWidth(), grid.getWidth());
    EXPECT_FALSE(sequencer->getStep(1).isVisible());
    sequencer->setSequencerLength(40);
    EXPECT_EQ(sequencer->getSequencerLength(), 16);
}

TEST_F(CurveSequencerContainerTest, AValueFromAnotherThreadIsDrawnAndReportedAtTheNextTick)
{
    auto sequencer = make();
    std::thread host([&] { setStep(4, 0.9f); });
    host.join();
    EXPECT_EQ(sequencer->getStep(4).getValue(), 0.5f);
    EXPECT_EQ(sequencer->getStep(3).nextValue, 0.5f);
    tick(*sequencer);
    EXPECT_EQ(sequencer->getStep(4).getValue(), 0.9f);
    EXPECT_EQ(sequencer->getStep(3).nextValue, 0.9f);
}

TEST_F(CurveSequencerContainerTest, ARightClickOffersTheStepUnderThePointer)
{
    auto sequencer = make();
    TestWindow window(*sequencer);
    window.click(at(*sequencer, 5, 0.8f), TestWindow::right());
    window.click({ 1.0f, 120.0f }, TestWindow::right()); // the container's own margin: the first step
    ASSERT_EQ(delegate.received.size(), 2u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, "MotionSeqStep06");
    EXPECT_EQ(delegate.received[0][0].parameter, parameter("MotionSeqStep06"));
    EXPECT_EQ(delegate.received[1][0].name, "MotionSeqStep01");
    EXPECT_EQ(stepValue(5), 0.5f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(CurveSequencerContainerTest, AFlashFadesOverTicksThatFollowTheResolution)
{
    auto sequencer = make();
    const struct
    {
        float resolution;
        int ticks;
    } cases[] = { { 1.0f, 12 }, { 4.0f, 3 }, { 0.5f, 24 }, { 24.0f, 1 } };
    for (const auto& c : cases)
    {
        sequencer->setResolution(c.resolution);
        sequencer->blinkStep(2);
        // It shows ticks + 1 alphas from 0.8 down to 0, and stops at the tick after.
        std::vector<float> alphas;
        while (sequencer->getStep(2).isBlinking() && alphas.size() < 100)
        {
            tick(*sequencer);
            alphas.push_back(sequencer->getStep(2).getBlinkAlpha());
        }
        ASSERT_EQ(alphas.size(), (size_t) c.ticks + 2) << c.resolution;
        EXPECT_FLOAT_EQ(alphas[0], 0.8f) << c.resolution;
        EXPECT_FLOAT_EQ(alphas[1], 0.8f * (float) (c.ticks - 1) / (float) c.ticks) << c.resolution;
        EXPECT_FLOAT_EQ(alphas[(size_t) c.ticks], 0.0f) << c.resolution;
    }

    // A second flash goes on from where the first one is.
    sequencer->setResolution(1.0f);
    sequencer->blinkStep(7);
    tick(*sequencer, 5);
    sequencer->blinkStep(7);
    tick(*sequencer);
    EXPECT_FLOAT_EQ(sequencer->getStep(7).getBlinkAlpha(), 0.8f * 7.0f / 12.0f);

    // Steps that do not exist, and resolutions of no steps, change nothing.
    sequencer->blinkStep(-1);
    sequencer->blinkStep(16);
    sequencer->setResolution(0.0f);
    sequencer->blinkStep(0);
    tick(*sequencer);
    EXPECT_FLOAT_EQ(sequencer->getStep(0).getBlinkAlpha(), 0.8f);
    tick(*sequencer);
    EXPECT_FLOAT_EQ(sequencer->getStep(0).getBlinkAlpha(), 0.8f * 11.0f / 12.0f);
}

TEST_F(CurveSequencerContainerTest, ShadesTheStepsInGroupsOfTheResolution)
{
    auto sequencer = make();
    sequencer->setMainColor(Krelix::mauve);
    const juce::Colour darker = Krelix::mauve.darker(0.3f);
    const struct
    {
        float resolution;
        const char* shades; // of the first eight steps: 0 the main colour, 1 the darker one
    } cases[] = { { 1.0f, "01010101" }, { 0.5f, "00110011" }, { 0.25f, "01010101" }, { 4.0f, "00001111" },
                  { 0.01f, "00000000" } };
    for (const auto& c : cases)
    {
        sequencer->setResolution(c.resolution);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(sequencer->getStep(i).getColor(), c.shades[i] == '0' ? Krelix::mauve : darker)
                << c.resolution << " step " << i;
    }
}

TEST_F(CurveSequencerContainerTest, FooterTapsCycleTheCurveTypeAndADragCopiesIt)
{
    FakeProcessor fake(std::make_unique<CurveStepList>());
    auto sequencer = makeWithCurves(fake);
    const CurveSequencerGrid& grid = sequencer->getGrid();
    ASSERT_FLOAT_EQ(grid.getBodyHeight(), 0.88f * (float) grid.getHeight());
    const auto footer = [&](int step) {
        return at(*sequencer, step, 0.0f) + juce::Point<float>(0.0f, 0.06f * (float) grid.getHeight());
    };

    TestWindow window(*sequencer);
    for (float expected : { 1.0f, 2.0f, 3.0f, 4.0f, 0.0f })
    {
        window.click(footer(2));
        EXPECT_EQ(fake.value("Curve03"), expected);
    }
    EXPECT_EQ(fake.value("Level03"), 0.5f); // the footer leaves the level alone

    fake.set("Curve04", 2.0f);
    tick(*sequencer);
    window.dragFrom(footer(3), footer(9));
    for (int step = 4; step <= 10; ++step)
        EXPECT_EQ(fake.value(("Curve" + twoDigits(step)).c_str()), 2.0f) << step;
    EXPECT_EQ(fake.value("Curve11"), 0.0f);

    // A ramp down from the top pulls the end of the step before it up to the top.
    fake.set("Curve06", 3.0f);
    tick(*sequencer);
    EXPECT_EQ(sequencer->getStep(5).getCurveMode(), CurveSequencerStepFooter::LineDown);
    EXPECT_EQ(sequencer->getStep(4).nextValue, 1.0f);

    window.click(footer(7), TestWindow::right());
    ASSERT_EQ(delegate.received.size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, "Curve08");
}

TEST_F(CurveSequencerContainerTest, DrawsLevelsFromTheReferenceWithRandomnessAndFlash)
{
    auto sequencer = make();
    likeTheInstrument(*sequencer);
    sequencer->setMainColor(Krelix::yellow);
    sequencer->setRandomness(0.5f);
    const float levels[] = { 0.8f, 0.3f, 0.3f, 1.0f, 0.0f, 0.5f, 0.65f, 0.9f,
                             0.1f, 0.45f, 0.55f, 0.7f, 0.2f, 0.95f, 0.35f, 0.6f };
    for (int i = 0; i < 16; ++i)
        setStep(i, levels[i]);
    tick(*sequencer);
    sequencer->blinkStep(2);
    tick(*sequencer);

    // Probes half way between guide lines (every 1/24), clear of the randomness bar in the middle
    // of a step unless aimed at it: steps of 40 units, the bar 8 line widths wide.
    const auto between = [](int line) { return ((float) line + 0.5f) / 24.0f; };
    const juce::Colour step0 = Krelix::yellow;
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        sequencer->setSize((int) (646 * scale), (int) (240 * scale));
        const juce::Image image = snapshotOnBackground(*sequencer, "scale " + juce::String(scale));
        // Step 0 at 0.8: filled down to 0.5 at the gradient's top alpha, empty above its bar.
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 0, between(15), 0.15f), onBackground(step0.withAlpha(0.5f)), 3))
            << scale;
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 0, between(22), 0.15f), Krelix::background, 3)) << scale;
        // Its randomness: a bar of half the level area's height centred on 0.8.
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 0, between(22)), onBackground(step0.brighter(0.3f).withAlpha(0.7f)),
                              3))
            << scale;
        // Step 2 flashes white over all of it.
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 2, between(19), 0.15f),
                              onBackground(juce::Colours::white.withAlpha(0.8f)), 3))
            << scale;
        // The frame, beside the last step above its level.
        EXPECT_TRUE(strokeAt(image, at(*sequencer, 15, between(22), 1.0f) - juce::Point<float>(0.2f, 0.0f),
                             juce::Colours::white))
            << scale;
    }

    setEditorScale();
    sequencer->setSize(646, 240);
    sequencer->setIsGrey(true);
    tick(*sequencer);
    const juce::Image grey = snapshotOnBackground(*sequencer, "grey");
    EXPECT_TRUE(pixelNear(grey, at(*sequencer, 0, between(15), 0.15f), onBackground(step0.withAlpha(0.2f)), 3));
    EXPECT_TRUE(pixelNear(grey, at(*sequencer, 0, between(22)), Krelix::background, 3)); // no bar
    EXPECT_TRUE(pixelNear(grey, at(*sequencer, 2, between(19), 0.15f), Krelix::background, 3)); // no flash
}

TEST_F(CurveSequencerContainerTest, DrawsEachCurveTypeWithItsIcon)
{
    FakeProcessor fake(std::make_unique<CurveStepList>());
    auto sequencer = makeWithCurves(fake);
    sequencer->setSequencerLength(5);
    sequencer->setReferecenceValues(1.0f, 0.0f);
    const float levels[] = { 0.3f, 0.2f, 0.4f, 0.4f, 0.8f };
    for (int step = 0; step < 5; ++step)
    {
        fake.set(("Level" + twoDigits(step + 1)).c_str(), levels[step]);
        fake.set(("Curve" + twoDigits(step + 1)).c_str(), (float) step);
    }
    tick(*sequencer);
    const juce::Image image = snapshotOnBackground(*sequencer, "modes");
    const CurveSequencerGrid& grid = sequencer->getGrid();
    const float footerMiddle = 0.94f * (float) grid.getHeight();
    for (int step = 0; step < 5; ++step)
    {
        // The footer's own colour beside its icon.
        const juce::Point<float> beside =
            grid.getPosition().toFloat() + juce::Point<float>(((float) step + 0.1f) * (float) grid.getWidth() / 5.0f, footerMiddle);
        EXPECT_TRUE(pixelNear(image, beside, sequencer->getStep(step).getColor(), 3)) << step;
    }
    // Step 1 rises straight to step 2's level, step 2 from its level to the top, step 3 falls from
    // the top: the lines' middles.
    const float h = grid.getBodyHeight();
    const juce::Point<float> origin = grid.getPosition().toFloat();
    const float w = (float) grid.getWidth() / 5.0f;
    EXPECT_TRUE(strokeAt(image, origin + juce::Point<float>(1.5f * w, h * (1.0f - 0.3f)), Krelix::blue));
    EXPECT_TRUE(strokeAt(image, origin + juce::Point<float>(2.5f * w, h * (1.0f - 0.7f)), Krelix::blue,
                         Krelix::background.overlaidWith(Krelix::blue.withAlpha(0.5f))));
    EXPECT_TRUE(strokeAt(image, origin + juce::Point<float>(3.5f * w, h * (1.0f - 0.7f)), Krelix::blue,
                         Krelix::background.overlaidWith(Krelix::blue.darker(0.3f).withAlpha(0.5f))));
}

TEST_F(CurveSequencerContainerTest, StepsBeyondAShortParameterListStayInert)
{
    std::vector<Parameter*> three { parameter("MotionSeqStep01"), nullptr, parameter("MotionSeqStep03") };
    auto sequencer = make(three, tree());
    TestWindow window(*sequencer);
    window.dragFrom(at(*sequencer, 0, 0.75f), at(*sequencer, 15, 0.75f));
    EXPECT_NEAR(stepValue(0), 0.75f, 1e-3f);
    EXPECT_NEAR(stepValue(2), 0.75f, 1e-3f);
    EXPECT_EQ(stepValue(3), 0.5f); // the catalogue's fourth step is no part of this sequencer
    window.click(at(*sequencer, 1, 0.5f), TestWindow::right());
    window.click(at(*sequencer, 10, 0.5f), TestWindow::right());
    EXPECT_TRUE(delegate.received.empty());
}
