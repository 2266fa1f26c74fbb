/*
 * Checks an LED meter container that reads display values from the fixture's kernel on each tick.
 * In level mode each LED shows its value as an alpha of the main colour and leaves the value in
 * place. In trigger mode a value above zero lights the LED, is zeroed in the kernel and then fades
 * over ticks. Each test builds a container, attaches it to the fixture's tree, sets feedback
 * values through kernel() and only then ticks, since values are read at the tick.
 */
#include "support/ControlFixture.h"
#include "ui/UI/Controls/Meters/LEDContainer.h"

#include <cmath>

namespace
{
class LEDContainerTest : public ControlTest
{
protected:
    // The centre of LED i in the container's coordinates.
    juce::Point<float> centreOf(const LEDContainer& led, int i)
    {
        // The view, not the container, is measured, since title and margins move it; its height is
        // split evenly, so with a 150 tall view and three LEDs each cell is 50 high and LED 1 sits
        // at y + 75.
        const juce::Rectangle<float> view = led.getView().getBounds().toFloat();
        const float cell = view.getHeight() / (float) led.getView().getLEDCount();
        return { view.getCentreX(), view.getY() + ((float) i + 0.5f) * cell };
    }

    ParameterUI* peak = parameter<ParameterUI>("Peak");         // two display values
    ParameterUI* lfoMeter = parameter<ParameterUI>("Lfo1Meter"); // one
};
} // namespace

TEST_F(LEDContainerTest, ShowsLevelsAsTheyAre)
{
    LEDContainer led(peak, "levels");
    led.setLEDCount(3);
    led.setMainColor(Krelix::green);
    led.attach(tree());
    kernel().setFeedbackValue(peak->id, 0, 0.5f);
    kernel().setFeedbackValue(peak->id, 1, 1.0f);
    tick(led); // the third LED lies beyond the two values: dark

    for (float scale : editorScales)
    {
        setEditorScale(scale);
        led.setSize((int) (40 * scale), (int) (150 * scale));
        const juce::Image image = snapshotOnBackground(led, "scale " + juce::String(scale));
        // These fit 0.4 + 0.6 × level: 0.5 gives 0.7, 1 gives 1.0, and the unlit third LED gives
        // 0.4.
        const float alphas[] = { 0.7f, 1.0f, 0.4f };
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(pixelNear(image, centreOf(led, i), onBackground(Krelix::green.withAlpha(alphas[i])), 3))
                << scale << " " << i;
    }
}

TEST_F(LEDContainerTest, FlashesATriggerAndLetsItFade)
{
    LEDContainer led(lfoMeter, "trigger");
    led.setTrigMode(true);
    led.attach(tree());
    led.setSize(40, 60);
    RepaintCounter repaints(led);
    tick(led);
    EXPECT_EQ(repaints.count, 0);

    kernel().setFeedbackValue(lfoMeter->id, 0, 1.0f);
    // Levels at the trigger tick and the three ticks after it; the fourth is dark, and each of
    // these ticks repaints.
    const float fade[] = { 1.0f, 0.88f, 0.5198f, 0.0f };
    for (float level : fade)
    {
        const int before = repaints.count;
        tick(led);
        EXPECT_NEAR(led.getView().getLevel(0), level, 0.0005f);
        EXPECT_GT(repaints.count, before);
    }
    // Dark again: the LED is left alone. The trigger was consumed at the first tick.
    const int dark = repaints.count;
    tick(led, 3);
    EXPECT_EQ(repaints.count, dark);
    EXPECT_EQ(kernel().getFeedbackValue(lfoMeter->id, 0), 0.0f);

    // Each trigger restarts the light, also while it is fading, and also one equal to the last.
    const struct
    {
        float trigger;
        int ticksBefore;
    } triggers[] = { { 0.75f, 2 }, { 1.0f, 1 }, { 1.0f, 1 }, { 1.0f, 0 } };
    for (const auto& t : triggers)
    {
        tick(led, t.ticksBefore);
        kernel().setFeedbackValue(lfoMeter->id, 0, t.trigger);
        tick(led);
        EXPECT_EQ(led.getView().getLevel(0), t.trigger);
        EXPECT_EQ(kernel().getFeedbackValue(lfoMeter->id, 0), 0.0f) << "consumed";
    }
    tick(led);
    EXPECT_NEAR(led.getView().getLevel(0), 0.88f, 0.0005f) << "the last one fades";
}

TEST_F(LEDContainerTest, ALevelIsNeverWrittenBackAndNoLightConsumesOtherThanTriggers)
{
    LEDContainer levels(lfoMeter, "levels");
    levels.attach(tree());
    kernel().setFeedbackValue(lfoMeter->id, 0, 0.6f);
    tick(levels);
    EXPECT_EQ(levels.getView().getLevel(0), 0.6f);
    // A level-mode container keeps the kernel's value, so the engine still sees 0.6.
    EXPECT_EQ(kernel().getFeedbackValue(lfoMeter->id, 0), 0.6f);

    // In trigger mode nothing above 0 is no trigger: such a value stays for the engine.
    LEDContainer trigger(lfoMeter, "trigger");
    trigger.setTrigMode(true);
    trigger.attach(tree());
    kernel().setFeedbackValue(lfoMeter->id, 0, -0.5f);
    tick(trigger);
    EXPECT_EQ(trigger.getView().getLevel(0), 0.0f);
    EXPECT_EQ(kernel().getFeedbackValue(lfoMeter->id, 0), -0.5f);
}

TEST_F(LEDContainerTest, CentresEachLightInItsCell)
{
    LEDContainer led(peak, "");
    led.setDisplayTitle(false);
    led.setUseMargins(false, false);
    led.setLEDCount(5);
    led.setSize(20, 100);
    ASSERT_EQ(led.getView().getBounds(), juce::Rectangle<int>(0, 0, 20, 100));
    const juce::Image image = snapshot(led, "five");
    // With no main colour set, the test expects blue at the unlit alpha of 0.4.
    const juce::Colour unlit = Krelix::blue.withAlpha(0.4f);
    for (int i = 0; i < 5; ++i)
    {
        const float y = 20.0f * (float) i;
        // Diameter 12 = 0.6 of the width, 4 pixels inside the cell at top and bottom.
        EXPECT_TRUE(pixelNear(image, { 10.0f, y + 10.0f }, unlit, 3)) << i;
        // The edge points at 5.5 from the centre lie just inside the radius of 6, where
        // antialiasing calls for a wide tolerance; those at 7.5 lie outside and show the
        // transparent snapshot.
        EXPECT_TRUE(pixelNear(image, { 4.5f, y + 10.0f }, unlit, 40)) << i;
        EXPECT_TRUE(pixelNear(image, { 10.0f, y + 4.5f }, unlit, 40)) << i;
        EXPECT_TRUE(pixelNear(image, { 10.0f, y + 2.5f }, juce::Colours::transparentBlack)) << i;
        EXPECT_TRUE(pixelNear(image, { 2.5f, y + 10.0f }, juce::Colours::transparentBlack)) << i;
    }
}

TEST_F(LEDContainerTest, StaysDarkWithoutDisplayValues)
{
    LEDContainer unattached(peak, "");
    LEDContainer without(parameter<ParameterUI>("WaveshaperView"), "");
    without.attach(tree());
    // Only the peak gets a value, and neither container reads it: one was never attached and the
    // other has no display values, so neither repaints.
    kernel().setFeedbackValue(peak->id, 0, 1.0f);
    for (LEDContainer* led : { &unattached, &without })
    {
        led->setSize(40, 60);
        RepaintCounter repaints(*led);
        tick(*led);
        EXPECT_EQ(led->getView().getLevel(0), 0.0f);
        EXPECT_EQ(repaints.count, 0);
    }
}
