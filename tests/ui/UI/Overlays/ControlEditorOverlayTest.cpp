/*
 * Tests the value entry overlay over the instrument's parameters. Each test opens the overlay with
 * one to three parameter entries, then types, clicks or takes a snapshot. The fixture's window
 * paints the background and holds the overlay as a hidden child. `open` makes the overlay visible
 * and fills its rows, and `confirm` types into the first row and presses Return. The checks cover
 * unit conversion, clamping and rounding of typed text, undo, the rejection of non-finite input,
 * custom scales and row layout at each editor scale.
 */
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/UI/Overlays/ControlEditorOverlay.h"
#include "ui/UI/Overlays/ControlEditorParameter.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The value entry over the instrument's own parameters, placed as the editor places it: over the
// page selector and the page of a 1400 x 590 window (1400 x 451 from y 57), on its background.
class ValueEntryTest : public ControlTest
{
protected:
    static void click(juce::Button& button) { GuiTest::click(button); }
    static void type(juce::TextEditor& field, const juce::String& text) { GuiTest::type(field, text); }

    struct Window : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(Krelix::background); }
    };

    // The overlay is added hidden, and only `open` makes it visible.
    ValueEntryTest()
    {
        window.setSize(1400, 590);
        window.addChildComponent(overlay);
        layOut(1.0f);
    }

    // Scales the window and places the overlay as the editor does. At scale 1 the top is
    // round(57.36) = 57, which the layout test asserts.
    void layOut(float scale)
    {
        setEditorScale(scale);
        window.setSize((int) (1400 * scale), (int) (590 * scale));
        overlay.setBounds(0, (int) std::nearbyint(57.36f * scale), window.getWidth(),
                          (int) std::nearbyint(451.0f * scale));
    }

    // Pairs the processor's host parameter with a control record that shows `label` as its name.
    EditableParameter entry(const char* name, const char* label)
    {
        return { &processor->host(name), ControlParameter(label, parameter(name)) };
    }

    void open(std::vector<EditableParameter> entries)
    {
        overlay.setVisible(true);
        overlay.setControls(std::move(entries));
    }

    // Types the text into the first row and presses Return.
    void confirm(const juce::String& text)
    {
        // Only the first row is used, so two-row tests confirm only the first entry.
        juce::TextEditor& field = overlay.getRow(0).getValueField();
        type(field, text);
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // Runs pending messages so the overlay's work on Return has finished before the checks.
        GuiTest::dispatchPendingMessages();
    }

    // Non-numeric text reads as 0 here.
    float shown(int row = 0) { return overlay.getRow(row).getValueField().getText().getFloatValue(); }

    Window window;
    ControlEditorOverlay overlay { tree() };
};

TEST_F(ValueEntryTest, ShowsTheValueInTheUnitsItIsTypedIn)
{
    const struct
    {
        const char* name;
        float value;
        float shown;
        const char* unit;
    } cases[] = {
        { "TremoloRate", 4.0f, 250.0f, "ms" }, // a rate as its period
        { "ChorusRate", 2.5f, 2.5f, "Hz" },    // a rate shown in hertz
        { "ChorusTime", 12.0f, 12.0f, "ms" },
        { "DelayFreeTime", 1500.0f, 1500.0f, "ms" }, // milliseconds stay milliseconds
        { "ReverbLength", 3.0f, 3.0f, "s" },
        { "Drive", 6.0f, 6.0f, "dB" },
        { "ChorusMix", 25.0f, 25.0f, "%" },
        { "ReverbColor", 5000.0f, 5000.0f, "Hz" },
        { "FilterType", 2.0f, 2.0f, "" },
        { "PolyMode", 0.0f, 0.0f, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        processor->set(c.name, c.value);
        open({ entry(c.name, "THE NAME") });
        EXPECT_NEAR(shown(), c.shown, 0.01f * std::abs(c.shown) + 1e-4f);
        EXPECT_EQ(overlay.getRow(0).getUnitLabel().getText(), c.unit);
        EXPECT_EQ(overlay.getRow(0).getNameLabel().getText(), "THE NAME");
    }
}

// The overlay fills a row before it lays the row out: the value must already be set in the
// editor's font, never measured with the system's default typeface (a machine may have none).
TEST_F(ValueEntryTest, TheValueIsSetInTheEditorsFontBeforeTheRowIsLaidOut)
{
    ControlEditorParameter row(tree());
    row.setControl(entry("ChorusMix", "MIX"));
    // The row has no bounds, so the font must already be set by `setControl` alone.
    ASSERT_TRUE(row.getBounds().isEmpty());
    EXPECT_EQ(row.getValueField().getFont().getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
}

TEST_F(ValueEntryTest, TheUnitTextFollowsTheUnitCode)
{
    const juce::String degrees = juce::String::fromUTF8("\xc2\xb0");
    const struct
    {
        int unit;
        std::vector<ParameterFlags> flags;
        juce::String text;
    } cases[] = {
        { UnitPlain, {}, "" },        { UnitInteger, {}, "" },    { UnitOnOff, {}, "" },
        { UnitPercent, {}, "%" },     { UnitSeconds, {}, "s" },   { UnitMilliseconds, {}, "ms" },
        { UnitDegrees, {}, degrees }, { UnitRate, {}, "ms" },     { UnitRate, { ShowHertz }, "Hz" },
        { UnitFrequency, {}, "Hz" },  { UnitOther, {}, "st" },    { UnitDecibels, {}, "dB" },
        { 11, {}, degrees },          { 12, {}, "" },
    };
    for (const auto& c : cases)
    {
        Parameter made(0, "Made", 1.0f, 10.0f, 1.0f, (ParameterUnit) c.unit, c.flags);
        // A null parameter gives an empty unit.
        EXPECT_EQ(juce::String::fromUTF8(ControlEditorParameter::getUnitString(&made).c_str()), c.text) << c.unit;
    }
    EXPECT_EQ(ControlEditorParameter::getUnitString(nullptr), "");
}

TEST_F(ValueEntryTest, ATypedValueSetsTheParameterInItsRangeAsOneUndoStep)
{
    const struct
    {
        const char* name;
        float start;
        const char* typed;
        float expected;
    } cases[] = {
        { "TremoloRate", 4.0f, "500", 2.0f }, // a period back to its rate
        { "TremoloRate", 4.0f, "100ms", 10.0f },
        { "ChorusRate", 1.0f, "4", 4.0f },
        { "ReverbLength", 2.3f, "5s", 5.0f },
        { "Volume", 0.0f, "-12.5", -12.5f },
        { "ChorusMix", 50.0f, "200", 100.0f }, // kept in the range
        { "ChorusMix", 50.0f, "-5", 0.0f },
        { "ChorusMix", 50.0f, "loud", 0.0f }, // no number reads as 0
        { "FilterType", 0.0f, "2.5", 3.0f },  // whole values round half away from zero
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " " + c.typed);
        processor->set(c.name, c.start);
        const float before = processor->value(c.name);
        // The history is cleared so that, after one undo, `canUndo` being false proves the confirm
        // made exactly one undo step.
        processor->getUndoManager().clearUndoHistory();
        open({ entry(c.name, "X") });
        confirm(c.typed);
        EXPECT_FALSE(overlay.isVisible());
        EXPECT_NEAR(processor->value(c.name), c.expected, 0.01f * std::abs(c.expected) + 0.01f);
        processor->undo();
        EXPECT_FLOAT_EQ(processor->value(c.name), before);
        EXPECT_FALSE(processor->getUndoManager().canUndo());
    }
}

TEST_F(ValueEntryTest, TextThatIsNoFiniteNumberChangesNothingAndAZeroPeriodIsTheFastestRate)
{
    const struct
    {
        const char* name;
        const char* typed;
    } ignored[] = { { "ChorusMix", "nan" }, { "ChorusMix", "inf" }, { "Volume", "-inf" },
                    { "ReverbLength", "1e999" }, { "FilterType", "nan" }, { "TremoloRate", "nan" } };
    for (const auto& c : ignored)
    {
        SCOPED_TRACE(juce::String(c.name) + " " + c.typed);
        processor->set(c.name, 1.0f);
        const float before = processor->value(c.name);
        processor->getUndoManager().clearUndoHistory();
        open({ entry(c.name, "X") });
        confirm(c.typed);
        // Exact equality: not even a rounding change is allowed.
        EXPECT_EQ(processor->value(c.name), before);
        EXPECT_FALSE(processor->getUndoManager().canUndo());
        // Still open, to type again.
        EXPECT_TRUE(overlay.isVisible());
    }

    // A period of 0 or below would give an infinite or negative rate. Both give the fastest rate
    // instead, 20 Hz.
    for (const char* zero : { "0", "-3" })
    {
        processor->set("TremoloRate", 4.0f);
        open({ entry("TremoloRate", "RATE") });
        confirm(zero);
        const float rate = processor->value("TremoloRate");
        EXPECT_TRUE(std::isfinite(rate)) << zero;
        EXPECT_FLOAT_EQ(rate, 20.0f) << zero;
    }
}

// A control may show a parameter on a scale of its own: the host position 0..1 mapped linearly,
// or through the record's curves, onto that scale.
TEST_F(ValueEntryTest, ACustomRangeShowsAndTakesValuesOnItsOwnScale)
{
    // Maps position to the shown scale: 0.5 squared times 100 gives 25.
    const ValueCurve squared = [](float, float, float* values, size_t count) {
        for (size_t i = 0; i < count; ++i)
            values[i] = values[i] * values[i] * 100.0f;
    };
    // Maps a shown value back to a position: sqrt(64 / 100) = 0.8. Negative values clamp to 0
    // first.
    const ValueCurve root = [](float, float, float* values, size_t count) {
        for (size_t i = 0; i < count; ++i)
            values[i] = std::sqrt(std::max(values[i], 0.0f) / 100.0f);
    };
    const struct
    {
        const char* name;
        ValueCurve toPosition;
        ValueCurve fromPosition;
        float shownAtHalf;
        const char* typed;
        float position; // of the host parameter after the typed value
    } cases[] = {
        { "linear", nullptr, nullptr, 5.0f, "2", 0.2f },
        { "curved", root, squared, 25.0f, "64", 0.8f },
        { "beyond the scale", nullptr, nullptr, 5.0f, "30", 1.0f },
    };
    juce::RangedAudioParameter& mix = processor->host("ChorusMix");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mix.setValueNotifyingHost(0.5f);
        open({ { &mix, ControlParameter("DEPTH", parameter("ChorusMix"), 1.0f, "steps", 0.0f, 10.0f, c.toPosition,
                                        c.fromPosition) } });
        EXPECT_NEAR(shown(), c.shownAtHalf, 1e-3f);
        EXPECT_EQ(overlay.getRow(0).getUnitLabel().getText(), "steps");
        confirm(c.typed);
        EXPECT_NEAR(mix.getValue(), c.position, 1e-3f);
    }
    // Its default is on its own scale too.
    open({ { &mix, ControlParameter("DEPTH", parameter("ChorusMix"), 1.0f, "steps", 0.0f, 10.0f, nullptr, nullptr) } });
    click(overlay.getRow(0).getDefaultButton());
    // The position is 0.1, which matches a default of 1 on the 0..10 scale, not the parameter's
    // own default.
    EXPECT_NEAR(mix.getValue(), 0.1f, 1e-3f);
}

TEST_F(ValueEntryTest, SetToDefaultSetsTheDefaultWhateverTheFieldHolds)
{
    processor->set("ChorusMix", 20.0f);
    open({ entry("ChorusMix", "MIX") });
    // The typed text is not confirmed; the default button ignores it.
    type(overlay.getRow(0).getValueField(), "77");
    click(overlay.getRow(0).getDefaultButton());
    EXPECT_FLOAT_EQ(processor->value("ChorusMix"), 50.0f);
    EXPECT_FALSE(overlay.isVisible());
    processor->undo();
    EXPECT_FLOAT_EQ(processor->value("ChorusMix"), 20.0f);

    // "OK" confirms as Return does.
    open({ entry("ChorusMix", "MIX") });
    type(overlay.getRow(0).getValueField(), "33");
    click(overlay.getRow(0).getOkButton());
    EXPECT_FLOAT_EQ(processor->value("ChorusMix"), 33.0f);
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(ValueEntryTest, AClickBesideThePanelClosesItAndChangesNothing)
{
    processor->set("ChorusMix", 20.0f);
    TestWindow shown(window);
    open({ entry("ChorusMix", "MIX") });
    type(overlay.getRow(0).getValueField(), "77");
    // The point lies left of the panel, inside the overlay.
    shown.click({ 100.0f, 300.0f });
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FLOAT_EQ(processor->value("ChorusMix"), 20.0f);
}

TEST_F(ValueEntryTest, OneRowLiesInTheMiddleAndTwoSideBySideTheFirstWithTheFocus)
{
    TestWindow shown(window);
    ASSERT_EQ(overlay.getBounds(), juce::Rectangle<int>(0, 57, 1400, 451));

    open({ entry("ChorusMix", "MIX") });
    // One row is 280 x 137, centred: (1400 - 280) / 2 = 560. Two rows share a panel 840 wide, each
    // 420.
    EXPECT_EQ(overlay.panel, juce::Rectangle<int>(560, 157, 280, 137));
    EXPECT_EQ(overlay.getRow(0).getBounds(), overlay.panel);
    EXPECT_FALSE(overlay.getRow(1).isVisible());

    open({ entry("FilterAttack", "ATTACK"), entry("FilterDecay", "DECAY") });
    EXPECT_EQ(overlay.panel, juce::Rectangle<int>(280, 157, 840, 137));
    ControlEditorParameter& first = overlay.getRow(0);
    ControlEditorParameter& second = overlay.getRow(1);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(280, 157, 420, 137));
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(700, 157, 420, 137));
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(first.getNameLabel().getText(), "ATTACK");
    EXPECT_EQ(second.getNameLabel().getText(), "DECAY");
    // Positions are relative to the row. The value field, unit and OK button share one line at y
    // 49, and the default button spans the row below.
    EXPECT_EQ(first.getNameLabel().getBounds(), juce::Rectangle<int>(0, 0, 420, 45));
    EXPECT_EQ(first.getValueField().getBounds(), juce::Rectangle<int>(4, 49, 206, 37));
    EXPECT_EQ(first.getUnitLabel().getBounds(), juce::Rectangle<int>(214, 49, 66, 37));
    EXPECT_EQ(first.getOkButton().getBounds(), juce::Rectangle<int>(284, 49, 132, 37));
    EXPECT_EQ(first.getDefaultButton().getBounds(), juce::Rectangle<int>(4, 95, 412, 37));

    // The first field takes the keys, its whole text selected so that typing replaces it.
    juce::TextEditor& field = first.getValueField();
    EXPECT_TRUE(field.hasKeyboardFocus(false));
    EXPECT_EQ(field.getHighlightedRegion(), juce::Range<int>(0, field.getTotalNumChars()));

    // A third entry has no row.
    open({ entry("FilterAttack", "A"), entry("FilterDecay", "D"), entry("FilterSustain", "S") });
    // The third entry is dropped, not just left without a row.
    EXPECT_EQ(overlay.getParameters().size(), 2u);
}

TEST_F(ValueEntryTest, OneAndTwoRowsAtEachScale)
{
    for (const float scale : editorScales)
        for (const int rows : { 1, 2 })
        {
            SCOPED_TRACE(juce::String(scale) + " " + juce::String(rows));
            layOut(scale);
            std::vector<EditableParameter> entries { entry("TremoloRate", "RATE") };
            if (rows == 2)
                entries.push_back(entry("ChorusMix", "MIX"));
            open(entries);
            const juce::Image image =
                snapshot(window, juce::String(rows) + "-rows-scale-" + juce::String(scale));
            const juce::Point<int> origin = overlay.getPosition();
            const juce::Rectangle<int> panel = overlay.panel + origin;
            const juce::Colour panelColour = Krelix::blue.darker(2.0f);
            // The panel between its edge and the first field; the window beside it.
            ControlEditorParameter& first = overlay.getRow(0);
            const juce::Rectangle<int> field = first.getValueField().getBounds() + first.getPosition() + origin;
            // Two pixels inside the panel's left edge show the panel colour, and 10 px outside it
            // the window shows.
            EXPECT_TRUE(pixelNear(image, { (float) panel.getX() + 2.0f, (float) field.getCentreY() }, panelColour));
            EXPECT_TRUE(pixelNear(image, { (float) panel.getX() - 10.0f, (float) panel.getCentreY() }, Krelix::background));
            EXPECT_TRUE(pixelNear(image, { (float) field.getRight() - 6.0f, (float) field.getCentreY() },
                                  Krelix::background.brighter(0.04f)));
            // The last row reaches the panel's right edge.
            ControlEditorParameter& last = overlay.getRow(rows - 1);
            // Halving an odd panel width loses a pixel, so with two rows the last row may end one
            // short of the panel's right edge.
            EXPECT_EQ(last.getRight() + origin.x, panel.getRight() - (rows == 2 ? panel.getWidth() % 2 : 0));
        }
}
