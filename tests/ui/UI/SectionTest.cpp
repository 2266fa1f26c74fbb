/*
 * Tests how Section places controls on a grid of columns and row slots, where alternative controls
 * share one slot, and how it handles an optional title row, an activity light and a state switch.
 * Slot is an empty UIContainer that serves as the control in each slot. slot() builds a
 * UIParameter from an id, a height in rows, the empty rows above it, a column span and any
 * alternatives. Filled creates a section and hands it one Slot per parameter id, as the editor
 * does, skipping the state and light ids. Layout is checked through each control's bounds after
 * setSize, and colour through pixel snapshots.
 */
#include "support/ControlFixture.h"
#include "ui/UI/Controls/Meters/LEDContainer.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Section.h"

#include <map>
#include <memory>

namespace
{
class Slot : public UIContainer
{
public:
    Slot() : UIContainer("") {}
    // Attaching to the parameter tree does nothing, since these tests only check placement and
    // colour.
    void attach(juce::AudioProcessorValueTreeState&) override {}
};

UIParameter slot(int id, float height = 1, float top = 0, float span = 1, std::vector<int> alternatives = {})
{
    return { id, height, top, span, std::move(alternatives) };
}

// A section with a control for each id of its slots, as the editor hands them over.
struct Filled
{
    // state and ledId default to -1, which no slot id here uses, so the filter below skips nothing
    // unless a test passes one.
    Filled(std::vector<UIColumn> columns, bool hideTitle = true, int state = -1, int ledId = -1)
        : section(std::move(columns), "Mod env", Krelix::mauve, state, ledId, hideTitle, true, true)
    {
        // getParams also lists the state and light ids, so they are filtered out here; every other
        // id gets its own Slot from the map.
        for (int id : section.getParams())
            if (id != state && id != ledId)
                section.addControl(id, &controls[id]);
    }

    Section section;
    std::map<int, Slot> controls;
};

using SectionTest = GuiTest;
} // namespace

TEST_F(SectionTest, LaysSlotsOutInRowAndColumnUnits)
{
    setEditorScale(); // margins 5 at the sides and 2 at top and bottom: inner area (5, 2, 400, 296)
    const float title = 1.1f * CommonLookAndFeel::getTitleFont().getHeight(); // 37.55
    // The row height comes from the column with the most rows. In the first case column two has
    // four, so a row is 296 / 4 = 74, and slot 2, two rows high, starts at 2 + 74 = 76 with height
    // 2 × 74 + 1 = 149.
    const struct
    {
        const char* name;
        std::vector<UIColumn> columns;
        bool hideTitle;
        std::map<int, juce::Rectangle<int>> expected;
    } cases[] = {
        // Columns of 3 and 4 rows: a row is a quarter of 296, a column half of 400; one pixel more
        // each way closes the gaps truncation leaves.
        { "rows and columns",
          { { { slot(1), slot(2, 2) }, 1 }, { { slot(3), slot(4), slot(5), slot(6) }, 1 } },
          true,
          { { 1, { 5, 2, 201, 75 } },
            { 2, { 5, 76, 201, 149 } },
            { 3, { 205, 2, 201, 75 } },
            { 6, { 205, 224, 201, 75 } } } },
        { "a span of two covers both columns",
          { { { slot(1, 1, 0, 2) }, 1 }, { { slot(2, 2) }, 1 } },
          true,
          { { 1, { 5, 2, 401, 149 } }, { 2, { 205, 2, 201, 297 } } } },
        { "rows left empty above a slot, and weighted columns",
          { { { slot(1, 1, 1) }, 3 }, { { slot(2, 1, 0) }, 1 } },
          true,
          { { 1, { 5, 150, 301, 149 } }, { 2, { 305, 2, 101, 149 } } } },
        { "under the title",
          { { { slot(1), slot(2) }, 1 } },
          false,
          { { 1, { 5, (int) (title + 2), 401, (int) ((296 - title) / 2 + 1) } },
            { 2, { 5, (int) (title + (296 - title) / 2 + 2), 401, (int) ((296 - title) / 2 + 1) } } } },
    };
    // Worked widths: a span of two covers 2 × 200 + 1 = 401. Weights of 3 and 1 split 400 into 300
    // and 100, or 301 and 101 with the extra pixel. One empty row above slot 1 moves it down to 2
    // + 148 = 150.
    for (const auto& c : cases)
    {
        Filled filled(c.columns, c.hideTitle);
        // Under a title the rows share 296 minus the title height and start at 2 plus that height.
        filled.section.setSize(410, 300);
        for (const auto& [id, bounds] : c.expected)
            EXPECT_EQ(filled.controls[id].getBounds(), bounds) << c.name << " " << id;
    }
}

TEST_F(SectionTest, AlternativesShareTheirSlotAndStartHidden)
{
    setEditorScale();
    Filled filled({ { { slot(10, 1, 0, 1, { 11, 12 }), slot(13) }, 1 } });
    // Alternatives are listed right after their main id, before the next slot's id.
    EXPECT_EQ(filled.section.getParams(), (std::vector<int> { 10, 11, 12, 13 }));
    // After initControls every control, alternatives included, has the section colour, and only
    // the first control of each slot is visible.
    filled.section.initControls();
    filled.section.setSize(100, 100);
    for (int id : { 10, 11, 12, 13 })
        EXPECT_EQ(filled.controls[id].getMainColor(), Krelix::mauve) << id;
    EXPECT_TRUE(filled.controls[10].isVisible());
    EXPECT_FALSE(filled.controls[11].isVisible());
    EXPECT_FALSE(filled.controls[12].isVisible());
    // Hidden alternatives get the main control's bounds, so they sit exactly where it is.
    EXPECT_EQ(filled.controls[11].getBounds(), filled.controls[10].getBounds());
    EXPECT_EQ(filled.controls[12].getBounds(), filled.controls[10].getBounds());
}

TEST_F(SectionTest, LeavesASlotWithoutControlEmpty)
{
    setEditorScale();
    // Slot 1 gets no control, but its row stays reserved. The inner area (5, 2, 90, 96) splits
    // into rows of 48, so control 2 lands at y 2 + 48 = 50 with height 49 and width 91.
    Section section({ { { slot(1), slot(2) }, 1 } }, "", Krelix::blue, -1, -1, true, true, true);
    Slot only;
    section.addControl(2, &only);
    section.initControls();
    section.setSize(100, 100);
    EXPECT_EQ(only.getBounds(), juce::Rectangle<int>(5, 50, 91, 49));
}

TEST_F(SectionTest, TakesANewColourExceptForTheSlotsItIsToldToLeave)
{
    setEditorScale();
    // Light id 105 with the title shown; slots 1 and 3 have the alternatives 2 and 4.
    Section section({ { { slot(1, 1, 0, 1, { 2 }), slot(3, 1, 0, 1, { 4 }) }, 1 } }, "Mod env", Krelix::mauve, -1, 105,
                    false, true, false);
    LEDContainer led(nullptr, "");
    std::map<int, Slot> controls;
    section.addControl(105, &led);
    for (int id : { 1, 2, 3, 4 })
        section.addControl(id, &controls[id]);
    section.initControls();
    section.setSize(100, 200);

    // Slot 3 is excluded from the recolour, and its alternative 4 keeps the old colour with it.
    // Slot 1, its alternative 2 and the light all take green.
    section.setColor(Krelix::green, { 3 });
    EXPECT_EQ(section.getColour(), Krelix::green);
    for (const auto& [id, colour] : std::map<int, juce::Colour> {
             { 1, Krelix::green }, { 2, Krelix::green }, { 3, Krelix::mauve }, { 4, Krelix::mauve } })
        EXPECT_EQ(controls[id].getMainColor(), colour) << id;
    EXPECT_EQ(led.getMainColor(), Krelix::green);
    const juce::Image image = snapshot(section, "recoloured");
    // The title and the top of the background in the new colour.
    EXPECT_TRUE(pixelNear(image, { 2.5f, 1.5f }, Krelix::green.withAlpha(0.21f), 3));
    bool titleInk = false;
    const int titleHeight = (int) (1.1f * CommonLookAndFeel::getTitleFont().getHeight());
    // Searches the title band for a nearly opaque pixel whose red and green channels are close to
    // green's; any such pixel counts as title ink.
    for (int y = 2; y < titleHeight && !titleInk; ++y)
        for (int x = 0; x < 100 && !titleInk; ++x)
        {
            const juce::Colour pixel = image.getPixelAt(x, y);
            titleInk = pixel.getAlpha() > 200 && std::abs(pixel.getGreen() - Krelix::green.getGreen()) < 12
                       && std::abs(pixel.getRed() - Krelix::green.getRed()) < 12;
        }
    EXPECT_TRUE(titleInk) << "the title is written in the new colour";
}

TEST_F(SectionTest, FadesItsColourDownTheBackground)
{
    setEditorScale();
    // The seventh argument decides whether the background gradient is painted; plain has it turned
    // off.
    Section painted({}, "", Krelix::green, -1, -1, true, true, false);
    Section plain({}, "", Krelix::green, -1, -1, true, false, false);
    painted.setSize(100, 200);
    plain.setSize(100, 200);
    const juce::Image image = snapshot(painted, "gradient");
    // From alpha 0.21 at y 1 to 0.01 at y 198, inside a one-pixel border.
    EXPECT_TRUE(pixelNear(image, { 50, 1.5f }, Krelix::green.withAlpha(0.21f), 3));
    EXPECT_TRUE(pixelNear(image, { 50, 99.5f }, Krelix::green.withAlpha(0.11f), 8)); // faint: colours round coarsely
    // The outer pixel row and the side columns stay transparent, because the gradient fills only
    // the area inside the border.
    EXPECT_TRUE(pixelNear(image, { 50, 0.5f }, juce::Colours::transparentBlack));
    EXPECT_TRUE(pixelNear(image, { 0.5f, 100 }, juce::Colours::transparentBlack));
    EXPECT_TRUE(pixelNear(image, { 99.5f, 100 }, juce::Colours::transparentBlack));
    const juce::Image none = snapshot(plain, "no background");
    EXPECT_TRUE(pixelNear(none, { 50, 50 }, juce::Colours::transparentBlack));
}

TEST_F(SectionTest, TakesAnActivityLightIntoItsTitleRow)
{
    setEditorScale();
    Section section({ { { slot(1) }, 1 } }, "Lfo 1", Krelix::orange, -1, 105, false, true, false);
    // The title is shown in upper case.
    EXPECT_EQ(section.getTitle(), "LFO 1");
    // The light's id comes first in the parameter list, ahead of the slots.
    EXPECT_EQ(section.getParams(), (std::vector<int> { 105, 1 }));
    EXPECT_TRUE(section.containsParam(105));
    EXPECT_FALSE(section.containsParam(2));

    LEDContainer led(nullptr, "meter");
    Slot control;
    section.addControl(105, &led);
    section.addControl(1, &control);
    section.initControls();
    section.setSize(200, 150);

    const int title = (int) (1.1f * CommonLookAndFeel::getTitleFont().getHeight());
    EXPECT_EQ(section.getLED(), &led);
    // In the title row the light shows no label, is switched to trigger mode and takes the section
    // colour.
    EXPECT_EQ(led.getLabelHeight(), 0.0f);
    EXPECT_TRUE(led.getView().trigMode);
    EXPECT_EQ(led.getMainColor(), Krelix::orange);
    // The light sits at the right end of the title row as a square of the title height: at width
    // 200 its x is 200 minus the title height, and its y is 2.
    EXPECT_EQ(led.getBounds(), juce::Rectangle<int>((int) (200 - 1.1f * CommonLookAndFeel::getTitleFont().getHeight()), 2, title, title));
    // The only slot starts below the title row.
    EXPECT_EQ(control.getBounds().getY(), (int) (1.1f * CommonLookAndFeel::getTitleFont().getHeight() + 2));
}

namespace
{
class SectionStateTest : public ControlTest
{
};
} // namespace

TEST_F(SectionStateTest, ShowsAStateSwitchWithoutSlotInTheTitleRow)
{
    OnOffContainer state(parameter("ChorusState"), "chorus", {});
    Slot rate, depth;
    // The state id 158 is not among the slots, so the switch goes into the title row, and
    // getParams lists its id first.
    Section section({ { { slot(159), slot(160) }, 1 } }, "Chorus", Krelix::yellow, 158, -1, false, true, true);
    EXPECT_EQ(section.getParams(), (std::vector<int> { 158, 159, 160 }));
    section.addControl(158, &state);
    section.addControl(159, &rate);
    section.addControl(160, &depth);
    section.initControls();
    section.setSize(300, 200);

    EXPECT_EQ(section.getStateButton(), &state);
    // In the title row the switch has no label, takes the section colour and sits at the left end
    // as a square of the title height.
    EXPECT_EQ(state.getLabelHeight(), 0.0f);
    EXPECT_EQ(state.getMainColor(), Krelix::yellow);
    const int title = (int) (1.1f * CommonLookAndFeel::getTitleFont().getHeight());
    EXPECT_EQ(state.getBounds(), juce::Rectangle<int>(0, 2, title, title));

    // The section also builds a group tied to the switch: one state entry for 158 with no values,
    // anyOf false, and the slot parameters 159 and 160.
    ParameterGroup* rule = section.getStateGroup();
    ASSERT_NE(rule, nullptr);
    ASSERT_EQ(rule->states.size(), 1u);
    EXPECT_EQ(rule->states[0].parameter, 158);
    EXPECT_TRUE(rule->states[0].values.empty());
    EXPECT_FALSE(rule->anyOf);
    EXPECT_EQ(rule->parameters, (std::vector<int> { 159, 160 }));

    // The switch is attached to a real parameter and ticked once before the snapshot is drawn.
    state.attach(tree());
    tick(state);
    const juce::Image image = snapshotOnBackground(section, "state switch");
    EXPECT_FALSE(image.isNull());
}

TEST_F(SectionStateTest, ShowsAStateSwitchWithASlotInItsSlot)
{
    OnOffContainer state(parameter("ChorusState"), "on", {});
    Slot rate;
    // Here 158 is also a slot, so the switch is laid out like any control with its label, and
    // getStateButton returns nothing.
    Section section({ { { slot(158), slot(159) }, 1 } }, "Chorus", Krelix::yellow, 158, -1, true, true, false);
    EXPECT_EQ(section.getParams(), (std::vector<int> { 158, 159 }));
    section.addControl(158, &state);
    section.addControl(159, &rate);
    section.setSize(300, 200);
    EXPECT_EQ(section.getStateButton(), nullptr);
    EXPECT_GT(state.getLabelHeight(), 0.0f);
    // The inner area (5, 2, 290, 196) splits into two rows of 98, which gives the first slot (5,
    // 2, 291, 99).
    EXPECT_EQ(state.getBounds(), juce::Rectangle<int>(5, 2, 291, 99));
    ASSERT_NE(section.getStateGroup(), nullptr);
    EXPECT_TRUE(section.getStateGroup()->parameters.empty()); // it governs nothing
}
