/*
 * Checks a two-state switch bound to a parameter, and the bit-flag variant that uses the same
 * button. The fixture's make sets the delegate, attaches the control to the fixture's tree, sizes
 * it and ticks it once, so each test starts with the button showing the parameter's value. A new
 * value reaches the button only at the next tick, whether it comes from parameterChanged or from a
 * processor write on another thread, so every toggle check follows a tick. Clicks go through a
 * TestWindow and are read back from the processor, the kernel, a host recorder and the undo
 * manager.
 */
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/OnOff/BitFlagsContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"

#include <algorithm>
#include <thread>

namespace
{
class OnOffContainerTest : public ControlTest
{
protected:
    // The closing tick comes after setSize, so the button already shows the parameter's current
    // value when make returns.
    std::unique_ptr<OnOffContainer> make(const char* name, std::vector<std::string> values = {})
    {
        auto control = std::make_unique<OnOffContainer>(parameter(name), name, std::move(values));
        control->delegate = &delegate;
        control->attach(tree());
        control->setSize(90, 120);
        tick(*control);
        return control;
    }

    // The bounds are in the control's own coordinates, which is where TestWindow clicks land.
    juce::Point<float> buttonCentre(OnOffContainer& control)
    {
        return control.getButton().getBounds().toFloat().getCentre();
    }
};
} // namespace

TEST_F(OnOffContainerTest, IsOnWhileTheValueRoundsToANonZeroNumber)
{
    auto control = make("PolyMode");
    // Halves round away from zero: 0.49 and -0.49 round to 0 and leave the switch off, while 0.5
    // rounds to 1 and -1.0 stays -1, both on.
    const struct
    {
        float value;
        bool on;
    } cases[] = { { 0.49f, false }, { -0.49f, false }, { 0.5f, true }, { 1.0f, true }, { -1.0f, true }, { 0.0f, false } };
    for (const auto& c : cases)
    {
        control->parameterChanged("PolyMode", c.value);
        tick(*control);
        EXPECT_EQ(control->getButton().getToggleState(), c.on) << c.value;
    }
}

TEST_F(OnOffContainerTest, ABitFlagButtonRoundsHalvesAwayFromZero)
{
    // Not attached, so parameterChanged alone drives it. Mask 1 reads bit 0 of the rounded value:
    // 2.5 becomes 3 (on) and 1.5 becomes 2 (off); in two's complement -3 has bit 0 set and -2 has
    // it clear.
    BitFlagsContainer control(parameter("PitchBend"), "bits", {}, 1);
    const struct
    {
        float value;
        bool on;
    } cases[] = { { 0.5f, true }, { 2.5f, true }, { -2.5f, true }, { 1.5f, false }, { -1.5f, false }, { 0.49f, false } };
    for (const auto& c : cases)
    {
        control.parameterChanged("PitchBend", c.value);
        tick(control);
        EXPECT_EQ(control.getButton().getToggleState(), c.on) << c.value;
    }
}

TEST_F(OnOffContainerTest, ShowsAValueFromAnotherThreadAtTheNextTick)
{
    auto control = make("PolyMode"); // on by default
    ASSERT_TRUE(control->getButton().getToggleState());
    std::thread host([&] { processor->set("PolyMode", 0.0f); });
    host.join();
    // The other thread's write is already in the processor, but the button keeps its old state
    // until the control's own tick.
    EXPECT_TRUE(control->getButton().getToggleState());
    tick(*control);
    EXPECT_FALSE(control->getButton().getToggleState());

    // Two values before one tick: the second shows.
    control->parameterChanged("PolyMode", 1.0f);
    control->parameterChanged("PolyMode", 0.0f);
    tick(*control);
    EXPECT_FALSE(control->getButton().getToggleState());
}

TEST_F(OnOffContainerTest, EachClickWritesTheOtherStateAsAnUndoStepOfItsOwn)
{
    auto control = make("ChorusState"); // off by default
    HostRecorder host(processor->host("ChorusState"));
    TestWindow window(*control);
    window.click(buttonCentre(*control));
    EXPECT_EQ(processor->value("ChorusState"), 1.0f);
    EXPECT_EQ(kernel().getParameter(parameter("ChorusState")->id), 1.0f);
    tick(*control);
    EXPECT_TRUE(control->getButton().getToggleState());

    // Grey is a look only.
    control->setIsGrey(true);
    tick(*control);
    window.click(buttonCentre(*control));
    EXPECT_EQ(processor->value("ChorusState"), 0.0f);
    tick(*control);
    EXPECT_FALSE(control->getButton().getToggleState());
    EXPECT_EQ(host.gestureStarts, 0);

    // Undo takes the two clicks back one at a time, 0 to 1 and then 1 to 0, and nothing is left
    // after them, so building and ticking the control added no undo step.
    processor->undo();
    EXPECT_EQ(processor->value("ChorusState"), 1.0f);
    processor->undo();
    EXPECT_EQ(processor->value("ChorusState"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(OnOffContainerTest, ARightClickOpensTheValueEditorAndLeavesTheSwitchAlone)
{
    auto control = make("ChorusState");
    control->setTitle("");
    TestWindow window(*control);
    window.click(buttonCentre(*control), TestWindow::right());
    window.click({ 1, 110 }, TestWindow::right()); // the container's own margin
    tick(*control);
    EXPECT_EQ(processor->value("ChorusState"), 0.0f);
    EXPECT_FALSE(control->getButton().getToggleState());
    // Each right click, on the button or in the margin, makes one request to the delegate; neither
    // changes the value, the button or the undo history.
    ASSERT_EQ(delegate.received.size(), 2u);
    EXPECT_EQ(delegate.received[1][0].name, "CHORUS STATE");
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(OnOffContainerTest, ABitFlagButtonSwitchesTheBitsOfItsMaskOnly)
{
    const struct
    {
        int mask;
        float start;
        bool on;
        float afterClicks[2];
    } cases[] = {
        { 4, 5.0f, true, { 1.0f, 5.0f } },
        { 2, 5.0f, false, { 7.0f, 5.0f } },
    };
    // Mask 4 on 5 (binary 101): the bit is set, so the button is on; a click clears it to give 1,
    // and the next click sets it back to 5. Mask 2 on 5: the bit is clear, so the button is off; a
    // click gives 7, then 5 again.
    for (const auto& c : cases)
    {
        processor->set("PitchBend", c.start); // whole numbers 1 to 12
        BitFlagsContainer control(parameter("PitchBend"), "bits", {}, c.mask);
        control.attach(tree());
        control.setSize(90, 120);
        tick(control);
        EXPECT_EQ(control.getButton().getToggleState(), c.on) << c.mask;
        TestWindow window(control);
        for (float expected : c.afterClicks)
        {
            window.click(control.getButton().getBounds().toFloat().getCentre());
            tick(control);
            EXPECT_EQ(processor->value("PitchBend"), expected) << c.mask;
        }
    }
}

TEST_F(OnOffContainerTest, CentresItsBoxBelowTheTitle)
{
    // Label 27.31 high; margins 2.504 at the sides, 5.008 at top and bottom.
    auto control = make("PolyMode");
    // The full box spans the width inside the side margins and the height between the label and
    // the bottom margin.
    EXPECT_EQ(control->getButton().getBounds(), juce::Rectangle<int>(2, 32, 84, 82));
    control->setForceSmall(true); // a 30 x 30 box, centred in the 92.69 below the label
    EXPECT_EQ(control->getButton().getBounds(), juce::Rectangle<int>(32, 63, 24, 19));
}

TEST_F(OnOffContainerTest, DrawsItsStatesAtEachScale)
{
    auto control = make("ChorusState");
    control->setMainColor(Krelix::red);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        control->setSize((int) (90 * scale), (int) (60 * scale));
        for (bool on : { false, true })
        {
            control->parameterChanged("ChorusState", on ? 1.0f : 0.0f);
            tick(*control);
            const juce::Image image =
                snapshotOnBackground(*control, juce::String(on ? "on" : "off") + " scale " + juce::String(scale));
            // A filled box when on, an outlined one when off; away from the text.
            const juce::Rectangle<float> box = control->getButton().getBounds().toFloat();
            const juce::Point<float> inside = box.getTopLeft() + juce::Point<float>(3, 3);
            EXPECT_TRUE(pixelNear(image, inside, on ? Krelix::red : Krelix::background, 3)) << scale << on;
            // A point 0.2 pixels into the middle of the top edge: solid red when on; when off, red
            // with alpha equal to the rectangle line width, capped at 1, with a wide tolerance for
            // the anti-aliased outline.
            EXPECT_TRUE(pixelNear(image, box.getTopLeft() + juce::Point<float>(box.getWidth() / 2, 0.2f),
                                  onBackground(Krelix::red.withAlpha(on ? 1.0f : std::min(1.0f, CommonLookAndFeel::getRectLineWidth()))), 40))
                << scale << on;
        }
    }
    // The default scale and size come back before the grey check; the loop left the switch on.
    setEditorScale();
    control->setSize(90, 60);
    control->setIsGrey(true);
    tick(*control);
    const juce::Image grey = snapshotOnBackground(*control, "grey on");
    const juce::Point<float> inside = control->getButton().getBounds().toFloat().getTopLeft() + juce::Point<float>(3, 3);
    // Grey draws the lit box in the main colour at 0.4 alpha over the background.
    EXPECT_TRUE(pixelNear(grey, inside, onBackground(Krelix::red.withAlpha(0.4f)), 3));
}
