/*
 * Checks a radio-button selector bound to a parameter. make builds it with the delegate, attaches
 * and sizes it, and ticks it once; litPosition then reports which button is on and fails the test
 * if more than one is. Values arrive through parameterChanged or processor writes and show at the
 * next tick. A left click writes its button's value as an undo step, and a right click sends a
 * request to the delegate. oneToFour builds a free-standing integer parameter whose formatter
 * names its values, so a container given no texts makes its buttons from it. Layout and drawing
 * tests read button bounds and snapshot pixels at each editor scale.
 */
#include "dsp/Common/Parameters/ParameterTemplate.h"
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Radio/RadioContainer.h"

#include <thread>

namespace
{
class RadioContainerTest : public ControlTest
{
protected:
    // Attached, 90 x 150, stacked, with the delegate set.
    std::unique_ptr<RadioContainer> make(Parameter* p, std::vector<std::string> texts)
    {
        auto radio = std::make_unique<RadioContainer>(p, "mode", std::move(texts));
        radio->delegate = &delegate;
        radio->attach(tree());
        radio->setSize(90, 150);
        tick(*radio);
        return radio;
    }

    // Returns the index of the one lit button, or -1 when none is lit; a second lit button fails
    // the test, but the scan goes on and returns the last one.
    static int litPosition(RadioContainer& radio)
    {
        int lit = -1;
        for (int i = 0; i < radio.buttonsCount(); ++i)
            if (radio.getButton(i).getToggleState())
            {
                EXPECT_EQ(lit, -1) << "two buttons lit";
                lit = i;
            }
        return lit;
    }

    static juce::Point<float> centreOf(RadioContainer& radio, int position)
    {
        return radio.getButton(position).getBounds().toFloat().getCentre();
    }

    // The three texts give positions 0 to 2, the range of ArpeggiatorSyncMode.
    const std::vector<std::string> syncModes { "Free", "Sync", "Beat" };
};

// The whole numbers 1 to 4, named by the parameter itself, under the name of a parameter of the
// tree whose range holds them.
std::string numberText(int32_t value)
{
    return std::to_string(value);
}

std::unique_ptr<Parameter> oneToFour()
{
    ParameterTemplate numbers(1.0f, 4.0f, UnitInteger);
    numbers.indexFormatter = numberText;
    // Its name matches a parameter the processor holds, so the click test can read the written
    // value back through processor->value.
    return std::make_unique<Parameter>(3, "PitchBend", numbers, 2.0f, 0);
}
} // namespace

TEST_F(RadioContainerTest, LightsTheButtonOfTheValueAndLeavesItForAValueWithoutOne)
{
    auto radio = make(parameter("ArpeggiatorSyncMode"), syncModes); // 0 to 2
    EXPECT_EQ(radio->getButton(2).getButtonText(), "Beat");
    EXPECT_EQ(litPosition(*radio), 0);
    // The value is cut to a whole number, so 1.9 lights 1 and 2.5 lights 2. Neither 5 nor -1 has a
    // button, so the button lit before them, 1, stays lit.
    const struct
    {
        float value;
        int lit;
    } cases[] = { { 2.0f, 2 }, { 1.9f, 1 }, { 5.0f, 1 }, { -1.0f, 1 }, { 0.0f, 0 }, { 2.5f, 2 } };
    for (const auto& c : cases)
    {
        radio->parameterChanged("ArpeggiatorSyncMode", c.value);
        tick(*radio);
        EXPECT_EQ(litPosition(*radio), c.lit) << c.value;
    }
}

TEST_F(RadioContainerTest, AClickSelectsItsValueAsOneUndoStep)
{
    // The value is set before make, so the first tick lights position 2, and the write is not an
    // undo step.
    processor->set("ArpeggiatorSyncMode", 2.0f);
    auto radio = make(parameter("ArpeggiatorSyncMode"), syncModes);
    ASSERT_EQ(litPosition(*radio), 2);
    HostRecorder host(processor->host("ArpeggiatorSyncMode"));
    TestWindow window(*radio);
    window.click(centreOf(*radio, 2)); // the lit one: no change, no undo step
    EXPECT_EQ(host.changes, 0);
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    window.click(centreOf(*radio, 0));
    EXPECT_EQ(processor->value("ArpeggiatorSyncMode"), 0.0f);
    EXPECT_EQ(kernel().getParameter(parameter("ArpeggiatorSyncMode")->id), 0.0f);
    EXPECT_EQ(host.changes, 1); // the buttons the click switched off write nothing
    EXPECT_EQ(host.gestureStarts, 0);
    tick(*radio);
    EXPECT_EQ(litPosition(*radio), 0);

    // Grey is a look only.
    radio->setIsGrey(true);
    tick(*radio);
    window.click(centreOf(*radio, 1));
    EXPECT_EQ(processor->value("ArpeggiatorSyncMode"), 1.0f);

    // Each click is its own step: undo restores 0, then the 2 set before the radio existed, and no
    // step is left after that.
    processor->undo();
    EXPECT_EQ(processor->value("ArpeggiatorSyncMode"), 0.0f);
    processor->undo();
    EXPECT_EQ(processor->value("ArpeggiatorSyncMode"), 2.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
    // An undone value shows only at the next tick, like any other write.
    tick(*radio);
    EXPECT_EQ(litPosition(*radio), 2);
}

TEST_F(RadioContainerTest, ARightClickOpensTheValueEditorAndSelectsNothing)
{
    auto radio = make(parameter("ArpeggiatorSyncMode"), syncModes);
    TestWindow window(*radio);
    window.click(centreOf(*radio, 2), TestWindow::right());
    window.click({ 1, 148 }, TestWindow::right()); // the container's own margin
    tick(*radio);
    EXPECT_EQ(processor->value("ArpeggiatorSyncMode"), 0.0f);
    EXPECT_EQ(litPosition(*radio), 0);
    ASSERT_EQ(delegate.received.size(), 2u);
    // The first request, from the button, carries the container's title "mode" in capitals and the
    // bound parameter; the margin click makes the second request.
    EXPECT_EQ(delegate.received[0][0].name, "MODE");
    EXPECT_EQ(delegate.received[0][0].parameter, parameter("ArpeggiatorSyncMode"));
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(RadioContainerTest, ButtonsForTheWholeValuesAParameterNames)
{
    std::unique_ptr<Parameter> numbers = oneToFour();
    processor->set("PitchBend", 1.0f);
    // With no texts, the buttons come from the parameter's formatter, one per whole value from 1
    // to 4, with position 0 standing for 1.
    auto radio = make(numbers.get(), {});
    ASSERT_EQ(radio->buttonsCount(), 4);
    EXPECT_EQ(radio->getButton(0).getButtonText(), "1");
    EXPECT_EQ(radio->getButton(3).getButtonText(), "4");
    EXPECT_EQ(litPosition(*radio), 0);

    TestWindow window(*radio);
    window.click(centreOf(*radio, 3));
    // Position 3 writes 4, the value its text names.
    EXPECT_EQ(processor->value("PitchBend"), 4.0f);
    tick(*radio);
    EXPECT_EQ(litPosition(*radio), 3);

    // A parameter that names no values and no texts: no buttons, and values change nothing.
    RadioContainer empty(parameter("Volume"), "", {});
    empty.attach(tree());
    empty.setSize(90, 150);
    tick(empty);
    EXPECT_EQ(empty.buttonsCount(), 0);
}

TEST_F(RadioContainerTest, ANormalisedValueSpreadsOverTheButtons)
{
    auto radio = make(parameter("Operator1AmpSustain"), { "a", "b", "c", "d" }); // 0 to 1
    radio->isNormalized = true;
    // Four buttons split 0 to 1 in steps of 1/3. The value times 3 rounds to the position, so 0.5
    // (1.5) lights 2, 0.17 (0.51) lights 1 and 0.1 (0.3) lights 0; a click writes position / 3.
    const struct
    {
        float value;
        int lit;
    } cases[] = { { 0.5f, 2 }, { 0.0f, 0 }, { 1.0f, 3 }, { 0.1f, 0 }, { 0.17f, 1 } };
    for (const auto& c : cases)
    {
        radio->parameterChanged("Operator1AmpSustain", c.value);
        tick(*radio);
        EXPECT_EQ(litPosition(*radio), c.lit) << c.value;
    }
    TestWindow window(*radio);
    window.click(centreOf(*radio, 3));
    EXPECT_EQ(processor->value("Operator1AmpSustain"), 1.0f);
    window.click(centreOf(*radio, 1));
    EXPECT_NEAR(processor->value("Operator1AmpSustain"), 1.0f / 3.0f, 1e-6f);
}

TEST_F(RadioContainerTest, ASingleNormalisedButtonStandsForZero)
{
    processor->set("Operator1AmpSustain", 0.7f);
    auto radio = make(parameter("Operator1AmpSustain"), { "only" });
    radio->isNormalized = true;
    radio->parameterChanged("Operator1AmpSustain", 0.7f);
    tick(*radio);
    // With a single button, even 0.7 lights position 0.
    EXPECT_EQ(litPosition(*radio), 0);
    // The button is turned off by hand so that the next click turns it on; a click on the lit
    // button writes nothing, as the click test shows.
    radio->getButton(0).setToggleState(false, juce::dontSendNotification);
    TestWindow window(*radio);
    window.click(centreOf(*radio, 0));
    EXPECT_EQ(processor->value("Operator1AmpSustain"), 0.0f);
}

TEST_F(RadioContainerTest, ShowsAValueFromAnotherThreadAtTheNextTick)
{
    auto radio = make(parameter("ArpeggiatorSyncMode"), syncModes);
    std::thread host([&] { processor->set("ArpeggiatorSyncMode", 2.0f); });
    host.join();
    // Before the tick the buttons still show 0, though the processor already holds 2.
    EXPECT_EQ(litPosition(*radio), 0);
    tick(*radio);
    EXPECT_EQ(litPosition(*radio), 2);
    radio->parameterChanged("ArpeggiatorSyncMode", 1.0f);
    radio->parameterChanged("ArpeggiatorSyncMode", 0.0f);
    // When two values arrive before one tick, only the later one shows.
    tick(*radio);
    EXPECT_EQ(litPosition(*radio), 0);
}

TEST_F(RadioContainerTest, AnUnboundSelectorKeepsShowingItsValue)
{
    RadioContainer radio(parameter("ArpeggiatorSyncMode"), "", syncModes);
    radio.setSize(90, 150);
    radio.parameterChanged("ArpeggiatorSyncMode", 1.0f);
    tick(radio);
    TestWindow window(radio);
    // Without attach, the click writes nothing to the processor, and the lit button stays on the
    // last value shown, 1.
    window.click(centreOf(radio, 2));
    EXPECT_EQ(litPosition(radio), 1);
    EXPECT_EQ(processor->value("ArpeggiatorSyncMode"), 0.0f);
}

TEST_F(RadioContainerTest, LaysItsButtonsOutSideBySideOrStacked)
{
    // Scale 1: label 27.31 high, margins 2.504 at the sides and 5.008 at top and bottom, buttons
    // 0.854 apart.
    const struct
    {
        const char* name;
        bool horizontal, forceAdapt, margins;
        int width, height;
        juce::Rectangle<int> expected[3];
    } cases[] = {
        { "side by side, no margins", true, false, false, 100, 60, { { 0, 27, 32, 32 }, { 33, 27, 32, 32 }, { 67, 27, 32, 32 } } },
        { "side by side", true, false, true, 100, 60, { { 2, 32, 31, 22 }, { 34, 32, 31, 22 }, { 66, 32, 31, 22 } } },
        { "stacked", false, false, true, 100, 150, { { 2, 32, 94, 36 }, { 2, 70, 94, 36 }, { 2, 108, 94, 36 } } },
        { "stacked, adapted to the height", false, true, true, 200, 100, { { 63, 32, 72, 20 }, { 63, 53, 72, 20 }, { 63, 74, 72, 20 } } },
    };
    for (const auto& c : cases)
    {
        // The radios are not attached, because layout needs no binding. Side by side without
        // margins at 100 x 60, each width is (100 - 2 × 0.854) / 3, about 32.76. The buttons then
        // start at 0, 33.6 and 67.2, which cut to 0, 33 and 67, below the 27.31 label.
        RadioContainer radio(parameter("ArpeggiatorSyncMode"), "t", syncModes);
        radio.setUseMargins(c.margins, c.margins);
        radio.setIsHorizontal(c.horizontal);
        radio.setForceAdapt(c.forceAdapt);
        // Stacked at 100 x 150, the 150 less 32.318 above and 5.008 below leaves 112.674. Less two
        // gaps of 0.854, that makes three heights of about 36.99. So the buttons start at 32, 70
        // and 108, are 36 high, and are 94 wide within the side margins.
        radio.setSize(c.width, c.height);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radio.getButton(i).getBounds(), c.expected[i]) << c.name << " " << i;
    }
}

TEST_F(RadioContainerTest, DrawsTheLitButtonFilledAtEachScale)
{
    auto radio = make(parameter("ArpeggiatorSyncMode"), syncModes);
    radio->setMainColor(Krelix::orange);
    // Position 1 is lit, so it is the only button that should be filled.
    radio->parameterChanged("ArpeggiatorSyncMode", 1.0f);
    tick(*radio);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        radio->setSize((int) (90 * scale), (int) (150 * scale));
        const juce::Image image = snapshotOnBackground(*radio, "scale " + juce::String(scale));
        for (int i = 0; i < 3; ++i)
        {
            // Inside each box, clear of its centred text.
            const juce::Rectangle<float> box = radio->getButton(i).getBounds().toFloat();
            const juce::Point<float> inside = box.getTopLeft() + juce::Point<float>(3, 3);
            // Only the lit button is filled with the main colour; the others show the background
            // inside their outline.
            EXPECT_TRUE(pixelNear(image, inside, i == 1 ? Krelix::orange : Krelix::background, 3)) << scale << " " << i;
        }
    }
}

TEST_F(RadioContainerTest, ButtonsOfTheirOwnColourKeepItWhileTheRestGrey)
{
    auto radio = make(parameter("ArpeggiatorSyncMode"), syncModes);
    radio->setColors({ Krelix::red, Krelix::green }); // one short: the third follows the container
    radio->setIsHorizontal(true);
    radio->setSize(150, 60);
    radio->setMainColor(Krelix::mauve);
    radio->setIsGrey(true);
    // The red and green buttons keep their own colours at full strength while grey. The third
    // button has no colour of its own, so it draws the container's main colour at 0.4 alpha.
    const juce::Colour expected[] = { Krelix::red, Krelix::green, onBackground(Krelix::mauve.withAlpha(0.4f)) };
    for (int i = 0; i < 3; ++i)
    {
        radio->parameterChanged("ArpeggiatorSyncMode", (float) i);
        tick(*radio);
        const juce::Image image = snapshotOnBackground(*radio, "lit " + juce::String(i));
        const juce::Point<float> inside = radio->getButton(i).getBounds().toFloat().getTopLeft() + juce::Point<float>(3, 3);
        EXPECT_TRUE(pixelNear(image, inside, expected[i], 3)) << i;
    }
    // A later call replaces the buttons' colours.
    radio->setColors({ Krelix::yellow });
    const juce::Image image = snapshotOnBackground(*radio, "recoloured");
    const juce::Point<float> inside = radio->getButton(0).getBounds().toFloat().getTopLeft() + juce::Point<float>(3, 3);
    EXPECT_TRUE(pixelNear(image, inside, Krelix::background, 3)); // unlit: outlined only
}

TEST_F(RadioContainerTest, WaveformButtonsShowTheirIcons)
{
    auto radio = make(parameter("Lfo1Waveform"), { "sin", "tri", "saw", "isaw", "sqr", "rand" });
    radio->setIsWaveform(true);
    radio->setIsHorizontal(true);
    radio->setMainColor(Krelix::green);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        radio->setSize((int) (240 * scale), (int) (60 * scale));
        const juce::Image image = snapshotOnBackground(*radio, "scale " + juce::String(scale));
        // The lit first button is filled around its icon, the others only outlined; the icons
        // keep clear of the corners.
        const float inset = CommonLookAndFeel::getRectLineWidth() + 1.0f;
        const juce::Point<float> corner(inset, inset);
        // The first button is lit at the parameter's starting value. The inset is the outline's
        // width plus 1, a point inside each box that the icon leaves clear.
        EXPECT_TRUE(pixelNear(image, radio->getButton(0).getBounds().toFloat().getTopLeft() + corner, Krelix::green, 3)) << scale;
        EXPECT_TRUE(pixelNear(image, radio->getButton(3).getBounds().toFloat().getTopLeft() + corner, Krelix::background, 3)) << scale;
    }
}
