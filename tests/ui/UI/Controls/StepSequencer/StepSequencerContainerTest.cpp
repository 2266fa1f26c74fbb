/*
 * Drives a step sequencer container over consecutive step parameters through a test window and the
 * fixture's processor, checking clicks, drags, step colours, layout, repaints, flashes,
 * right-click reports and drawing. Each test builds its own container with make, which binds one
 * parameter per step, attaches them to the fixture's tree, sizes the container to 330 by 150 and
 * ticks it once. Values are read back through the processor. Undo history checks confirm that each
 * gesture lands as exactly one undo step.
 */
#include "support/TestWindow.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/StepSequencer/StepSequencerContainer.h"

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Id = WidgetParameterList;

// Sixteen steps of -12 to 12, at 0.
class StepSequencerContainerTest : public WidgetTest
{
protected:
    // Builds a container over `steps` consecutive ids starting at Step1, which is passed apart
    // from the rest, so with steps 4 it binds Step1 to Step4; the delegate is set so that right
    // clicks reach the fixture.
    std::unique_ptr<StepSequencerContainer> make(int steps = 16)
    {
        std::vector<Parameter*> others;
        for (int i = 1; i < steps; ++i)
            others.push_back(parameter((Id::Id) (Id::Step1 + i)));
        auto sequencer = std::make_unique<StepSequencerContainer>(parameter(Id::Step1), others, "steps");
        sequencer->delegate = &delegate;
        sequencer->attach(tree());
        sequencer->setSize(330, 150);
        tick(*sequencer);
        return sequencer;
    }

    // Turns a zero-based step index into its parameter name, so step 2 gives Step3.
    static std::string name(size_t step) { return "Step" + std::to_string(step + 1); }

    // A point of a step at a height from its bottom (0) to its top (1), in the container.
    static juce::Point<float> at(StepSequencerContainer& sequencer, size_t step, float height)
    {
        const juce::Rectangle<float> bounds = sequencer.getStep(step).getBounds().toFloat();
        // Height 0.5 gives the step's vertical centre; heights outside 0 to 1 give points above or
        // below the step, which the drag test uses.
        return { bounds.getCentreX(), bounds.getBottom() - height * bounds.getHeight() };
    }
};
} // namespace

TEST_F(StepSequencerContainerTest, AClickTogglesAStepBetweenItsEndsAsOneUndoStep)
{
    auto sequencer = make();
    TestWindow window(*sequencer);
    struct Case
    {
        float before;
        float after;
    };
    // In these cases a middle value of 0 goes to -12, and each end goes to the other end.
    for (const Case& c : { Case { 0.0f, -12.0f }, Case { -12.0f, 12.0f }, Case { 12.0f, -12.0f } })
    {
        processor->set("Step3", c.before);
        // The history is cleared first so that canUndo afterwards shows whether the click left
        // exactly one undo step.
        processor->getUndoManager().clearUndoHistory();
        window.click(at(*sequencer, 2, 0.5f));
        EXPECT_EQ(processor->value("Step3"), c.after) << c.before;
        processor->undo();
        EXPECT_EQ(processor->value("Step3"), c.before) << c.before;
        EXPECT_FALSE(processor->getUndoManager().canUndo()) << c.before;
    }

    // A drag of less than half a percent of the height is still a click.
    processor->set("Step3", -12.0f);
    const float height = (float) sequencer->getStep(2).getHeight();
    window.press(at(*sequencer, 2, 0.5f));
    // The floor keeps the offset at most 0.4 percent of the step height, which is under the
    // half-percent limit for a click.
    window.drag(at(*sequencer, 2, 0.5f) + juce::Point<float>(0.0f, std::floor(0.004f * height)));
    window.release();
    // The press and release count as a click, so -12 toggles to 12 instead of being set from the
    // pointer's height.
    EXPECT_EQ(processor->value("Step3"), 12.0f);
}

TEST_F(StepSequencerContainerTest, ADragSetsTheStepFromThePointersHeightAsOneUndoStep)
{
    auto sequencer = make();
    TestWindow window(*sequencer);
    struct Case
    {
        float height; // from the step's bottom, in step heights
        float value;
    };
    // The value maps linearly from -12 at the bottom to 12 at the top and is clamped outside the
    // step: height 0.75 gives -12 + 0.75 × 24 = 6, and heights 1.5 and -0.5 stick at the ends.
    const Case cases[] = { { 1.0f, 12.0f }, { 0.0f, -12.0f }, { 1.5f, 12.0f }, { -0.5f, -12.0f }, { 0.75f, 6.0f } };
    for (const Case& c : cases)
    {
        processor->set("Step5", 0.0f);
        processor->getUndoManager().clearUndoHistory();
        window.press(at(*sequencer, 4, 0.5f));
        // The first move, a tenth of the height, is well past the click limit, so the gesture is a
        // drag before the measured move.
        window.drag(at(*sequencer, 4, 0.6f));
        window.drag(at(*sequencer, 4, c.height));
        window.release();
        // A tolerance of 0.2 allows for the pointer's height being rounded to whole pixels.
        EXPECT_NEAR(processor->value("Step5"), c.value, 0.2f) << c.height;
        processor->undo();
        EXPECT_EQ(processor->value("Step5"), 0.0f) << c.height;
        EXPECT_FALSE(processor->getUndoManager().canUndo()) << c.height;
    }
}

TEST_F(StepSequencerContainerTest, StepsAlternateWhiteAndTheMainColourInGroupsOfTheResolution)
{
    auto sequencer = make();
    sequencer->setMainColor(Krelix::orange);
    // Until a resolution is set, every step stays blue, whatever main colour has been given.
    for (size_t k = 0; k < sequencer->stepCount(); ++k)
        EXPECT_EQ(sequencer->getStep(k).getColor(), Krelix::blue) << "until a resolution is set";
    struct Case
    {
        float resolution;
        int group;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // What is no positive number has no groups, as the finest resolutions; one too large for a
    // whole number is one group of every step.
    for (const Case& c : { Case { 1.0f, 1 }, Case { 0.5f, 2 }, Case { 0.25f, 1 }, Case { 4.0f, 4 }, Case { 0.03f, 16 },
                           Case { nan, 16 }, Case { 0.0f, 16 }, Case { -0.5f, 16 }, Case { -3.0f, 16 },
                           Case { -infinity, 16 }, Case { infinity, 65536 }, Case { 1.0e30f, 65536 } })
    {
        // In the cases, resolution 0.5 gives groups of 2, 4 gives groups of 4, and 1 and 0.25 give
        // groups of 1; 0.03, NaN, zero and the negatives give groups of 16, one group holding the
        // whole row, so every step is white; infinity and 1e30 give 65536.
        sequencer->setResolution(c.resolution);
        // The group index k / group picks the colour: even groups are white and odd groups take
        // the main colour, so with groups of 2, steps 0 and 1 are white and steps 2 and 3 orange.
        for (size_t k = 0; k < sequencer->stepCount(); ++k)
            EXPECT_EQ(sequencer->getStep(k).getColor(),
                      ((int) k / c.group) % 2 == 0 ? juce::Colours::white : Krelix::orange)
                << c.resolution << " step " << k;
    }
}

TEST_F(StepSequencerContainerTest, TheLengthShowsTheFirstStepsAcrossTheWholeWidth)
{
    struct Case
    {
        int steps;
        int length;
        int shown;
    };
    // Length 8 shows eight steps, length 20 is capped at the sixteen steps there are, length 0
    // shows none, and a row of 4 shows all 4 under length 16.
    for (const Case& c : { Case { 16, 8, 8 }, Case { 16, 20, 16 }, Case { 16, 0, 0 }, Case { 4, 16, 4 } })
    {
        auto sequencer = make(c.steps);
        sequencer->setSequencerLength(c.length);
        const float left = sequencer->getLeftMargin();
        // Each shown step takes an equal share of the width between the margins; with length 0 no
        // step is visible, so this width is never checked.
        const float width = (330.0f - left - sequencer->getRightMargin()) / (float) c.shown;
        for (size_t i = 0; i < sequencer->stepCount(); ++i)
        {
            StepSequencerStep& step = sequencer->getStep(i);
            ASSERT_EQ(step.isVisible(), (int) i < c.shown) << c.steps << " " << c.length << " step " << i;
            if ((int) i < c.shown)
            {
                // The expected x and width are truncated to whole pixels, just as the step bounds
                // are.
                EXPECT_EQ(step.getX(), (int) ((float) i * width + left)) << c.length << " step " << i;
                EXPECT_EQ(step.getWidth(), (int) width) << c.length << " step " << i;
            }
        }
    }
}

TEST_F(StepSequencerContainerTest, AChangeFromAnyThreadRepaintsTheStepAtTheNextTickOnly)
{
    auto sequencer = make();
    RepaintCounter repaints(sequencer->getStep(6));
    // Joining the thread makes sure the change has been made before the repaints are counted.
    std::thread host([&] { processor->set("Step7", 5.0f); });
    host.join();
    // The change alone repaints nothing; the repaint waits for the container's next tick.
    EXPECT_EQ(repaints.count, 0);
    tick(*sequencer);
    EXPECT_GT(repaints.count, 0);
    repaints.count = 0;
    // Three more ticks without a change add no repaint, so the change is drawn once only.
    tick(*sequencer, 3);
    EXPECT_EQ(repaints.count, 0);
}

TEST_F(StepSequencerContainerTest, AFlashFadesOverElevenTicksAndABlinkDuringItDoesNotRestartIt)
{
    auto sequencer = make();
    StepSequencerStep& step = sequencer->getStep(3);
    sequencer->blinkStep(3);
    sequencer->blinkStep(16); // beyond the row: ignored
    // A negative index is also outside the row and is ignored.
    sequencer->blinkStep(-1);
    std::vector<float> alphas;
    for (int i = 0; i < 12 && step.isFlashing(); ++i)
    {
        tick(*sequencer);
        alphas.push_back(step.getFlashAlpha());
        // The blink after the third tick hits a step that is already flashing, and the expected
        // alphas show that the fade carries on without returning to 0.8.
        if (i == 2)
            sequencer->blinkStep(3);
    }
    EXPECT_FALSE(step.isFlashing());
    // Alpha reads 0.8 after the first tick and drops by 0.08 each tick until it reaches 0 on the
    // eleventh; the step is still flashing then, and only the twelfth tick ends the flash.
    const std::vector<float> expected { 0.8f, 0.72f, 0.64f, 0.56f, 0.48f, 0.4f, 0.32f, 0.24f, 0.16f, 0.08f, 0.0f, 0.0f };
    ASSERT_EQ(alphas.size(), expected.size());
    for (size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR(alphas[i], expected[i], 1e-6f) << i;
}

TEST_F(StepSequencerContainerTest, ARightClickOnAStepOffersItsParameter)
{
    auto sequencer = make();
    TestWindow window(*sequencer);
    window.click(at(*sequencer, 2, 0.5f), TestWindow::right());
    // The point near the top left corner is on the container's title and not on a step, so the
    // delegate still holds the single report from the first click.
    window.click({ 2.0f, 2.0f }, TestWindow::right()); // the container's title: nothing
    ASSERT_EQ(delegate.received.size(), 1u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    EXPECT_EQ(delegate.received[0][0].name, "STEP3");
    EXPECT_EQ(delegate.received[0][0].parameter, parameter((Id::Id) (Id::Step1 + 2)));
    // Offering the parameter changes no value and leaves no undo step.
    EXPECT_EQ(processor->value("Step3"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(StepSequencerContainerTest, DrawsEachStepAsABarRisingToItsValueWithItsFlash)
{
    auto sequencer = make();
    sequencer->setMainColor(Krelix::orange);
    // Resolution 1 gives groups of one step, so steps 0 and 2 are white and steps 1 and 3 orange.
    sequencer->setResolution(1.0f);
    processor->set("Step1", 12.0f);
    processor->set("Step2", -12.0f);
    processor->set("Step3", 0.0f);
    processor->set("Step4", -6.0f);
    sequencer->blinkStep(4);
    // At each editor scale the container is resized in proportion, and the points are taken as
    // fractions of each step, so the same checks hold at every size.
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        sequencer->setSize((int) (330 * scale), (int) (150 * scale));
        tick(*sequencer);
        const juce::Image image = snapshotOnBackground(*sequencer, "scale " + juce::String(scale));
        const juce::Colour whiteBar = onBackground(juce::Colours::white.withAlpha(0.4f));
        const juce::Colour orangeBar = onBackground(Krelix::orange.withAlpha(0.4f));
        // Bars rise from the bottom in proportion to the value: 12 fills the step, -12 leaves it
        // empty, 0 reaches half, and -6 reaches a quarter, so 0.2 is inside step 3's bar and 0.3
        // above it.
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 0, 0.9f), whiteBar, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 1, 0.1f), Krelix::background, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 2, 0.4f), whiteBar, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 2, 0.6f), Krelix::background, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 3, 0.2f), orangeBar, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 3, 0.3f), Krelix::background, 3)) << scale;
        // The flashing step under white at the flash's alpha.
        const float alpha = sequencer->getStep(4).getFlashAlpha();
        EXPECT_TRUE(pixelNear(image, at(*sequencer, 4, 0.8f), onBackground(juce::Colours::white.withAlpha(alpha)), 3))
            << scale;
    }
}
