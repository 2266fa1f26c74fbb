/*
 * Checks a panel that, for each named mode in a configuration, shows a vertical stack of its fixed
 * sliders, knobs and radio selector, sized by weight. Each control is bound to the parameter at
 * its entry's position and shown in that entry's range and units. make() sets the delegate,
 * attaches, sizes, sets the configuration and ticks, in that order, before a test switches modes
 * with setMutation. Parameter changes reach the controls only at a tick, so tests that set values
 * tick before reading text or pixels.
 */
#include "support/AllocationCounter.h"
#include "support/TestWindow.h"
#include "support/WidgetFixture.h"
#include "ui/UI/Controls/MutableContainer/MutableContainer.h"

#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Id = WidgetParameterList;
using Entry = MutableConfiguration::Control;

// A time in ms from 0 to 20 for values 0 to 1.
void toMilliseconds(float minimum, float maximum, float* values, size_t count)
{
    // Maps normalised values onto the range in place: 0.615 over 0 to 20 gives 12.3.
    for (size_t i = 0; i < count; ++i)
        values[i] = minimum + values[i] * (maximum - minimum);
}
void fromMilliseconds(float minimum, float maximum, float* values, size_t count)
{
    // The inverse of the above: 10 over 0 to 20 gives back 0.5.
    for (size_t i = 0; i < count; ++i)
        values[i] = (values[i] - minimum) / (maximum - minimum);
}

// A panel over the three shape values (0 to 1, 0.5), with a few modes.
class MutableContainerTest : public WidgetTest
{
protected:
    std::unique_ptr<MutableContainer> make(std::vector<Parameter*> parameters = {})
    {
        // An empty list stands for the three shape parameters, at positions 0 to 2.
        if (parameters.empty())
            parameters = { parameter(Id::Shape1), parameter(Id::Shape2), parameter(Id::Shape3) };
        auto panel = std::make_unique<MutableContainer>(parameters, "panel");
        panel->delegate = &delegate;
        panel->attach(tree());
        panel->setSize(200, 300);
        panel->setConfiguration(&modes);
        tick(*panel);
        return panel;
    }

    // As used below, the fields are the default value, the range, the unit, the conversions to and
    // from the unit, and a position to grey (-1 here, 1 in greying).
    const MutableConfiguration::ValueSettings time { 0.25f, 0.0f, 20.0f, "ms", toMilliseconds, fromMilliseconds, -1 };
    const MutableConfiguration::ValueSettings plain { 0.0f, 0.0f, 1.0f, "", nullptr, nullptr, -1 };
    // Greys the control at position 1 while its own parameter is 0.
    const MutableConfiguration::ValueSettings greying { 0.0f, 0.0f, 1.0f, "", nullptr, nullptr, 1 };
    // An entry gives a control type, a weight, a title and its value settings; weights of 3 and 1
    // split 300 pixels into 225 and 75.
    const Entry timeSlider { Entry::Slider, 1, "Time", &time };
    const Entry plainSlider { Entry::Slider, 1, "Level", &plain };
    const Entry bigKnob { Entry::Knob, 3, "Amount", &plain };
    const Entry knob { Entry::Knob, 1, "Amount", &plain };
    const Entry radio { Entry::RadioSelector, 1, "Scale", &time };
    const Entry greyingSlider { Entry::Slider, 1, "Gate", &greying };
    // Type 7 matches no control, so its mode shows nothing.
    const Entry unknown { 7, 1, "Nothing", &plain };
    const MutableConfiguration::Modes modes {
        { "Sliders", { &timeSlider, &plainSlider } },
        { "KnobRadio", { &bigKnob, &radio } },
        { "RadioKnob", { &radio, &knob } },
        { "Greying", { &greyingSlider, &knob } },
        { "Unknown", { &unknown } },
    };
};
} // namespace

TEST_F(MutableContainerTest, AModeStacksItsControlsByWeightAndHidesEveryOther)
{
    auto panel = make();
    // The starting mode is not in the configuration, so no control is shown before setMutation.
    EXPECT_EQ(panel->getMutation(), "Volume");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(panel->getSlider(i).isVisible() || panel->getKnob(i).isVisible());

    struct Shown
    {
        UIContainer* control;
        juce::Rectangle<int> bounds;
        const char* title;
    };
    struct Case
    {
        const char* mode;
        std::vector<Shown> shown;
    };
    // Titles are shown in upper case, and a mode with no known control, or with no such name,
    // shows nothing.
    const Case cases[] = {
        { "Sliders",
          { { &panel->getSlider(0), { 0, 0, 200, 150 }, "TIME" }, { &panel->getSlider(1), { 0, 150, 200, 150 }, "LEVEL" } } },
        { "KnobRadio",
          { { &panel->getKnob(0), { 0, 0, 200, 225 }, "AMOUNT" }, { &panel->getRadio(), { 0, 225, 200, 75 }, "SCALE" } } },
        // Knobs go by their entry's position: the second entry shows the second knob.
        { "RadioKnob",
          { { &panel->getRadio(), { 0, 0, 200, 150 }, "SCALE" }, { &panel->getKnob(1), { 0, 150, 200, 150 }, "AMOUNT" } } },
        { "Unknown", {} },
        { "NoSuchMode", {} },
    };
    // Every control the panel holds is checked, and each must be visible exactly when it is
    // listed.
    const std::vector<UIContainer*> all { &panel->getSlider(0), &panel->getSlider(1), &panel->getSlider(2),
                                          &panel->getKnob(0),   &panel->getKnob(1),   &panel->getKnob(2),
                                          &panel->getRadio(),   &panel->getOnOffButton() };
    for (const Case& c : cases)
    {
        panel->setMutation(c.mode);
        ASSERT_EQ(panel->getActiveControls().size(), c.shown.size()) << c.mode;
        for (UIContainer* control : all)
        {
            bool listed = false;
            for (const Shown& shown : c.shown)
                listed = listed || shown.control == control;
            EXPECT_EQ(control->isVisible(), listed) << c.mode;
        }
        for (const Shown& shown : c.shown)
        {
            EXPECT_EQ(shown.control->getBounds(), shown.bounds) << c.mode;
            EXPECT_EQ(shown.control->getTitle(), shown.title) << c.mode;
        }
    }

    // The stack follows the size.
    panel->setMutation("Sliders");
    panel->setSize(200, 100);
    // Two equal weights over 100 pixels give 50 each.
    EXPECT_EQ(panel->getSlider(1).getBounds(), juce::Rectangle<int>(0, 50, 200, 50));
}

TEST_F(MutableContainerTest, EachPositionShowsItsParameterInTheModesUnitsAndIgnoresParametersBeyondTheStack)
{
    auto panel = make();
    processor->set("Shape1", 0.615f);
    panel->setMutation("Sliders");
    EXPECT_EQ(panel->getSlider(0).getValueText(), "12.3ms"); // the mode's own conversion
    EXPECT_EQ(panel->getSlider(1).getValueText(), "0.5");    // linear over 0 to 1

    // Values set on another thread reach the listener there, but the text changes only at the next
    // tick; Shape3 has no control in this two-entry mode, so slider 2 stays without text.
    std::thread host([&] {
        processor->set("Shape2", 0.3f);
        processor->set("Shape3", 0.75f); // no control at its position
    });
    host.join();
    EXPECT_EQ(panel->getSlider(1).getValueText(), "0.5");
    tick(*panel);
    EXPECT_EQ(panel->getSlider(1).getValueText(), "0.3");
    EXPECT_EQ(panel->getSlider(0).getValueText(), "12.3ms");
    EXPECT_EQ(panel->getSlider(2).getValueText(), "");
}

TEST_F(MutableContainerTest, TheListenerNeitherAllocatesNorTouchesAControl)
{
    auto panel = make();
    panel->setMutation("Sliders");
    const juce::String name("Shape1");
    {
        // A hundred listener calls allocate nothing and leave the slider's text as it was, 10.0ms
        // from the value 0.5.
        AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            panel->parameterChanged(name, 0.01f * (float) i);
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(panel->getSlider(0).getValueText(), "10.0ms");
    // The tick shows only the last of the hundred values: 0.99 × 20 = 19.8.
    tick(*panel);
    EXPECT_EQ(panel->getSlider(0).getValueText(), "19.8ms"); // the latest only
}

TEST_F(MutableContainerTest, AnEntryGreysTheControlAtItsGreyedPositionWhileItsParameterIsZero)
{
    auto panel = make();
    panel->setMutation("Greying");
    EXPECT_FALSE(panel->getKnob(1).getIsGrey());
    for (float value : { 0.0f, 0.3f, 0.0f })
    {
        processor->set("Shape1", value);
        tick(*panel);
        // The knob at position 1 greys exactly while Shape1 is 0 and clears when it rises; the
        // greying slider itself is never greyed.
        EXPECT_EQ(panel->getKnob(1).getIsGrey(), value == 0.0f) << value;
        EXPECT_FALSE(panel->getSlider(0).getIsGrey()) << value;
    }
}

TEST_F(MutableContainerTest, ADoubleOrAltClickReturnsASliderToItsEntrysDefault)
{
    auto panel = make();
    panel->setMutation("Sliders");
    TestWindow window(*panel);
    // The double click returns Shape1 to the time setting's default of 0.25, and the alt click
    // returns Shape2 to the plain default of 0.
    window.doubleClick(panel->getSlider(0).getBounds().toFloat().getCentre());
    EXPECT_EQ(processor->value("Shape1"), 0.25f);

    // The keyboard's modifiers are the framework's own record, not the pointer's.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::altModifier);
    window.click(panel->getSlider(1).getBounds().toFloat().getCentre());
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(processor->value("Shape2"), 0.0f);
}

TEST_F(MutableContainerTest, ARightClickOffersTheRowsParameterInTheModesRangeAndUnits)
{
    auto panel = make();
    panel->setMutation("KnobRadio");
    TestWindow window(*panel);
    // In KnobRadio the knob has weight 3 (y 0 to 225) and the radio takes y 225 to 300; each right
    // click delivers one row to the delegate, in click order.
    window.click({ 100.0f, 260.0f }, TestWindow::right()); // on the radio selector, the second row
    window.click({ 100.0f, 30.0f }, TestWindow::right());  // on the knob, the first row
    ASSERT_EQ(delegate.received.size(), 2u);
    ASSERT_EQ(delegate.received[0].size(), 1u);
    const ControlParameter& row = delegate.received[0][0];
    EXPECT_EQ(row.name, "Scale");
    // The radio is the mode's second entry, so its row names Shape2 and takes the time setting's
    // range and unit.
    EXPECT_EQ(row.parameter, parameter(Id::Shape2));
    EXPECT_TRUE(row.hasCustomRange);
    EXPECT_EQ(row.defaultValue, 0.25f);
    EXPECT_EQ(row.unit, "ms");
    EXPECT_EQ(row.minimum, 0.0f);
    EXPECT_EQ(row.maximum, 20.0f);
    // The value editor shows the value through fromNormalised and takes it back through toNormalised.
    float shown = 0.5f;
    row.fromNormalised(row.minimum, row.maximum, &shown, 1);
    EXPECT_EQ(shown, 10.0f);
    row.toNormalised(row.minimum, row.maximum, &shown, 1);
    EXPECT_EQ(shown, 0.5f);
    ASSERT_EQ(delegate.received[1].size(), 1u);
    // The knob is the first entry, so its row names Shape1.
    EXPECT_EQ(delegate.received[1][0].name, "Amount");
    EXPECT_EQ(delegate.received[1][0].parameter, parameter(Id::Shape1));
}

TEST_F(MutableContainerTest, ShorterParameterListsLeaveTheMissingControlsUnbound)
{
    // Only position 0 is bound, yet RadioKnob's knob at position 1 is still shown and drawn, with
    // no parameter behind it.
    auto panel = make({ parameter(Id::Shape1) });
    panel->setMutation("RadioKnob");
    tick(*panel, 2);
    EXPECT_TRUE(panel->getRadio().isVisible());
    EXPECT_TRUE(panel->getKnob(1).isVisible());
    const juce::Image image = snapshotOnBackground(*panel, "one parameter");
    EXPECT_EQ(image.getWidth(), 200);
}

TEST_F(MutableContainerTest, DrawsTheStackedControlsOnly)
{
    auto panel = make();
    panel->setMainColor(Krelix::green);
    processor->set("Shape1", 0.2f);
    processor->set("Shape2", 0.9f);
    panel->setMutation("Sliders");
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        panel->setSize((int) (200 * scale), (int) (300 * scale));
        tick(*panel);
        const juce::Image image = snapshotOnBackground(*panel, "sliders scale " + juce::String(scale));
        // Each bar rises from the bottom of its slider to its value.
        for (int i = 0; i < 2; ++i)
        {
            // The inner slider's bounds are relative to its container, so the container's position
            // is added to reach panel coordinates.
            const juce::Rectangle<float> bar =
                panel->getSlider(i).getSlider().getBounds().toFloat() + panel->getSlider(i).getPosition().toFloat();
            const float value = i == 0 ? 0.2f : 0.9f;
            const float x = bar.getX() + 0.15f * bar.getWidth();
            // The probes sit 0.05 of the bar's height above and below the value, at 0.15 of its
            // width: background above, something drawn below.
            const juce::Point<float> above(x, bar.getBottom() - (value + 0.05f) * bar.getHeight());
            const juce::Point<float> below(x, bar.getBottom() - (value - 0.05f) * bar.getHeight());
            EXPECT_TRUE(pixelNear(image, above, Krelix::background, 3)) << scale << " slider " << i;
            EXPECT_FALSE(pixelNear(image, below, Krelix::background, 20)) << scale << " slider " << i;
        }
    }
}
