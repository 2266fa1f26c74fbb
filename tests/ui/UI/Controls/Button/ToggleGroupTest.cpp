/*
 * Tests the button groups: on-off groups with one switch per parameter, bit-flag groups with one
 * toggle per bit of a single parameter and an optional ALL button, and the simple button with its
 * click delegate. Groups are built through the fixture, attached, sized to 300 by 200 and ticked,
 * so their buttons show the processor's values before any check. Tests then check the cell grid,
 * the values that clicks write, the undo steps and the drawn colours at each editor scale.
 */
#include "support/TestWindow.h"
#include "support/WidgetFixture.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Button/BitFlagsGroupContainer.h"
#include "ui/UI/Controls/Button/OnOffGroupContainer.h"
#include "ui/UI/Controls/Button/SimpleButtonContainer.h"
#include "ui/UI/Controls/Button/SimpleButtonContainerDelegate.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Id = WidgetParameterList;

// Records each sender passed to onButtonClicked, in call order, so a test can compare the whole
// list at once.
class ClickLog : public SimpleButtonContainerDelegate
{
public:
    void onButtonClicked(UIContainer* sender) override { senders.push_back(sender); }

    std::vector<UIContainer*> senders;
};

class ToggleGroupTest : public WidgetTest
{
protected:
    std::vector<Parameter*> toggles()
    {
        std::vector<Parameter*> list;
        // This loop relies on the five toggle ids being consecutive in the parameter list's
        // enumeration.
        for (int id = Id::Toggle1; id <= Id::Toggle5; ++id)
            list.push_back(parameter((Id::Id) id));
        return list;
    }

    std::unique_ptr<OnOffGroupContainer> makeToggles(std::vector<std::string> texts = {})
    {
        auto group = std::make_unique<OnOffGroupContainer>(toggles(), "switches", texts);
        group->attach(tree());
        group->setSize(300, 200);
        // The first tick copies the parameters' values into the buttons; without it, a group would
        // start showing nothing on.
        tick(*group);
        return group;
    }

    std::unique_ptr<BitFlagsGroupContainer> makeBits(Id::Id id, std::vector<std::string> texts = {})
    {
        auto group = std::make_unique<BitFlagsGroupContainer>(parameter(id), "bits", texts);
        group->attach(tree());
        group->setSize(300, 200);
        tick(*group);
        return group;
    }

    // The cells of a group, buttons first, then the "ALL" button.
    static std::vector<UIContainer*> cellsOf(OnOffGroupContainerBase& group)
    {
        std::vector<UIContainer*> cells;
        for (size_t i = 0; i < group.buttonCount(); ++i)
            cells.push_back(&group.getButton(i));
        // The ALL button exists only after setUseSelectAllButton, so without it the list holds the
        // buttons alone.
        if (group.getSelectAllButton() != nullptr)
            cells.push_back(group.getSelectAllButton());
        return cells;
    }
};
} // namespace

TEST_F(ToggleGroupTest, CellsFillTheGridRowByRowAndTheLastVisibleOneTakesTheRestOfItsRow)
{
    struct Cell
    {
        int column;
        int row;
        int span;
    };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<OnOffGroupContainerBase>()> make;
        int rows;
        int columns;
        // The last shown cell spans the columns left in its row: five switches in two columns end
        // with one cell of span 2 on the third row.
        std::vector<Cell> shown; // the cells shown, in order; the rest are hidden
    };
    const std::vector<Case> cases = {
        { "five switches in two columns", [this] { return makeToggles(); }, 3, 2,
          { { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 }, { 1, 1, 1 }, { 0, 2, 2 } } },
        { "four bits, two of them visible",
          [this] {
              auto group = makeBits(Id::Bits15);
              // Only the first two of the four bit toggles stay visible, so the grid has a single
              // row and the other two are hidden.
              group->setVisibleButtonCount(2);
              return group;
          },
          1, 2, { { 0, 0, 1 }, { 1, 0, 1 } } },
        { "three bits and ALL",
          [this] {
              auto group = makeBits(Id::Bits10);
              group->setUseSelectAllButton();
              // Calling it twice still adds one ALL button, so the three bits and ALL fill exactly
              // a two by two grid.
              group->setUseSelectAllButton(); // once only
              return group;
          },
          2, 2, { { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 }, { 1, 1, 1 } } },
        { "five switches in three columns",
          [this] {
              auto group = makeToggles();
              group->setColumnsCount(3);
              return group;
          },
          2, 3, { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 0, 1, 1 }, { 1, 1, 2 } } },
        { "no columns: one",
          [this] {
              auto group = makeToggles();
              // A count of zero behaves as one column, giving five rows of span 1.
              group->setColumnsCount(0);
              return group;
          },
          5, 1, { { 0, 0, 1 }, { 0, 1, 1 }, { 0, 2, 1 }, { 0, 3, 1 }, { 0, 4, 1 } } },
    };
    for (const Case& c : cases)
    {
        auto group = c.make();
        const std::vector<UIContainer*> cells = cellsOf(*group);
        const float margin = CommonLookAndFeel::getHorizontalMargin();
        const float left = group->getLeftMargin();
        const float top = group->getTopMargin() + group->getLabelHeight();
        // The content area is the size less the margins and the label height. For example, with
        // two columns each cell's pitch is half the remaining width.
        const float w = (300.0f - left - group->getRightMargin()) / (float) c.columns;
        const float h = (200.0f - top - group->getBottomMargin()) / (float) c.rows;
        for (size_t k = 0; k < cells.size(); ++k)
        {
            ASSERT_EQ(cells[k]->isVisible(), k < c.shown.size()) << c.name << " cell " << k;
            if (k >= c.shown.size())
                continue;
            const Cell& cell = c.shown[k];
            // Each cell is inset by half the horizontal margin on every side, which is why a whole
            // margin comes off its width and height.
            const juce::Rectangle<int> expected((int) (left + margin / 2.0f + (float) cell.column * w),
                                                (int) (top + margin / 2.0f + (float) cell.row * h),
                                                (int) ((float) cell.span * w - margin), (int) (h - margin));
            EXPECT_EQ(cells[k]->getBounds(), expected) << c.name << " cell " << k;
        }
    }
}

TEST_F(ToggleGroupTest, OneToggleForEachBitBelowTheMaximumEachSettingItsOwnBit)
{
    struct Case
    {
        Id::Id id;
        size_t toggles;
    };
    // Fewer texts than bits: the others show the button's own texts.
    for (const Case& c : { Case { Id::Bits15, 4 }, Case { Id::Bits10, 3 } })
    {
        // Only the first button gets the text "1"; the group must still build one toggle per bit.
        auto group = makeBits(c.id, { "1" });
        ASSERT_EQ(group->buttonCount(), c.toggles);
        const char* name = c.id == Id::Bits15 ? "Bits15" : "Bits10";
        for (size_t i = 0; i < c.toggles; ++i)
        {
            // The value goes back to 0 and is ticked into the buttons before each click, so each
            // click switches on a single bit from all off.
            processor->set(name, 0.0f);
            tick(*group);
            GuiTest::click(group->getButton(i).getButton());
            // Button i sets bit i alone, so button 2 writes 4 and button 3 writes 8.
            EXPECT_EQ(processor->value(name), (float) (1 << i)) << name << " bit " << i;
        }
    }
}

TEST_F(ToggleGroupTest, AllSwitchesEveryBitOnOrAllOffAndContinuesTheCurrentUndoStep)
{
    auto group = makeBits(Id::Bits15);
    group->setUseSelectAllButton();
    SimpleButtonContainer& all = *group->getSelectAllButton();
    EXPECT_EQ(all.getButton().getButtonText(), "ALL");
    struct Case
    {
        float before;
        float after;
    };
    // ALL clears every bit only when all are already on, as with 15; a partial value such as 5, or
    // 0, becomes 15.
    for (const Case& c : { Case { 15.0f, 0.0f }, Case { 5.0f, 15.0f }, Case { 0.0f, 15.0f } })
    {
        processor->set("Bits15", c.before);
        GuiTest::click(all.getButton());
        EXPECT_EQ(processor->value("Bits15"), c.after) << c.before;
    }

    processor->set("Bits15", 0.0f);
    // The undo history is cleared so that the single undo below is measured only against the two
    // clicks that follow.
    processor->getUndoManager().clearUndoHistory();
    tick(*group);
    GuiTest::click(group->getButton(1).getButton()); // 2, a step of its own
    GuiTest::click(all.getButton());                 // 15, in that same step
    EXPECT_EQ(processor->value("Bits15"), 15.0f);
    // One undo goes from 15 straight to 0, and nothing remains to undo, so ALL joined the step of
    // the click just before it.
    processor->undo();
    EXPECT_EQ(processor->value("Bits15"), 0.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
}

TEST_F(ToggleGroupTest, EachSwitchOfAGroupWritesItsOwnParameterAndShowsItsValueAtTheNextTick)
{
    auto group = makeToggles({ "A", "B" });
    // Button 2 is the third switch, Toggle3; the texts given cover only the first two switches.
    GuiTest::click(group->getButton(2).getButton());
    EXPECT_EQ(processor->value("Toggle3"), 1.0f);
    for (const char* other : { "Toggle1", "Toggle2", "Toggle4", "Toggle5" })
        EXPECT_EQ(processor->value(other), 0.0f) << other;

    // The value is written from another thread, as a host would do, before the group is ticked.
    std::thread host([&] { processor->set("Toggle5", 1.0f); });
    host.join();
    // The switch does not update when the value is written; it shows the new value only at the
    // next tick.
    EXPECT_FALSE(group->getButton(4).getButton().getToggleState());
    tick(*group);
    EXPECT_TRUE(group->getButton(4).getButton().getToggleState());
}

TEST_F(ToggleGroupTest, ASimpleButtonTellsItsDelegateOfEachLeftClickAndShowsItsTitleAsGiven)
{
    SimpleButtonContainer button(parameter(Id::Toggle1), "Reset all");
    button.setSize(120, 40);
    EXPECT_EQ(button.getButton().getButtonText(), "Reset all");
    EXPECT_EQ(button.getLabelHeight(), 0.0f);
    EXPECT_FALSE(button.updatesOnTimer);

    // With no delegate set, a click must do nothing, and in particular must not crash.
    GuiTest::click(button.getButton()); // without a delegate: nothing
    ClickLog log;
    button.buttonDelegate = &log;
    TestWindow window(button);
    window.click(button.getButton().getBounds().getCentre().toFloat());
    // The right click is not reported, so the log holds the button once, for the left click.
    window.click(button.getButton().getBounds().getCentre().toFloat(), TestWindow::right());
    EXPECT_EQ(log.senders, std::vector<UIContainer*> { &button });
    // The click goes only to the delegate and never writes the button's parameter.
    EXPECT_EQ(processor->value("Toggle1"), 0.0f);
}

TEST_F(ToggleGroupTest, SwitchesShowTheirStateInTheGroupsColourAndGreyDimsThemAll)
{
    auto toggles = makeToggles();
    processor->set("Toggle2", 1.0f);
    auto bits = makeBits(Id::Bits10);
    bits->setUseSelectAllButton();
    // 4 sets only bit 2, so among the bit toggles only button 2 should draw filled.
    processor->set("Bits10", 4.0f);
    SimpleButtonContainer button(nullptr, "Go");
    for (UIContainer* control : std::vector<UIContainer*> { toggles.get(), bits.get(), &button })
        control->setMainColor(Krelix::orange);

    for (float scale : editorScales)
    {
        setEditorScale(scale);
        toggles->setSize((int) (300 * scale), (int) (200 * scale));
        bits->setSize((int) (300 * scale), (int) (200 * scale));
        button.setSize((int) (120 * scale), (int) (40 * scale));
        tick(*toggles);
        tick(*bits);
        const juce::String suffix = " scale " + juce::String(scale);

        // An on switch is filled; an off one shows the background inside its outline.
        const juce::Image group = snapshotOnBackground(*toggles, "switches" + suffix);
        const auto inside = [](UIContainer& cell) {
            // The probe point is 0.3 of the cell's height below its centre, inside the switch's
            // outline and away from its text.
            return cell.getBounds().toFloat().getCentre() + juce::Point<float>(0.0f, 0.3f * (float) cell.getHeight());
        };
        // Toggle2 is on, so its switch, index 1, is filled with the group's orange, while switches
        // 0 and 4 show the background.
        EXPECT_TRUE(pixelNear(group, inside(toggles->getButton(1)), Krelix::orange, 3)) << scale;
        EXPECT_TRUE(pixelNear(group, inside(toggles->getButton(0)), Krelix::background, 3)) << scale;
        EXPECT_TRUE(pixelNear(group, inside(toggles->getButton(4)), Krelix::background, 3)) << scale;

        const juce::Image flags = snapshotOnBackground(*bits, "bits with ALL" + suffix);
        EXPECT_TRUE(pixelNear(flags, inside(bits->getButton(2)), Krelix::orange, 3)) << scale;
        EXPECT_TRUE(pixelNear(flags, inside(bits->getButton(0)), Krelix::background, 3)) << scale;
        // The "ALL" pill, left of its text.
        const juce::Rectangle<float> all = bits->getSelectAllButton()->getBounds().toFloat();
        // The ALL button's probe is a fifth of its width from the left, on the pill's fill before
        // its text.
        EXPECT_TRUE(pixelNear(flags, { all.getX() + 0.2f * all.getWidth(), all.getCentreY() }, Krelix::orange, 3));

        const juce::Image pill = snapshotOnBackground(button, "simple button" + suffix);
        EXPECT_TRUE(pixelNear(pill, { 0.2f * (float) button.getWidth(), 0.5f * (float) button.getHeight() },
                              Krelix::orange, 3));

        toggles->setIsGrey(true);
        const juce::Image grey = snapshotOnBackground(*toggles, "switches grey" + suffix);
        // When grey, an on switch draws its colour at 40 percent alpha over the background, and
        // the group is reset right after for the next scale.
        EXPECT_TRUE(pixelNear(grey, inside(toggles->getButton(1)), onBackground(Krelix::orange.withAlpha(0.4f)), 3));
        toggles->setIsGrey(false);
    }
}
