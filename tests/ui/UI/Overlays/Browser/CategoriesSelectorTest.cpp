/*
 * Tests the category tag selector: setCategories builds one toggle tag per name with upper-case
 * text, clicks report the lower-case selection to a delegate in click order, and selectCategories
 * and highlightCategories change tags without reporting. processButtonPositions either wraps tags
 * into centred rows or spreads them across a single row, and setBounds then gives each row an
 * equal share of the height. Recorder keeps every report, while tagNamed and states read tags back
 * by text or by toggle state. Each test builds its own selector.
 */
#include "support/GuiTest.h"
#include "ui/UI/Overlays/Browser/CategoriesSelector.h"

#include <vector>

namespace
{
// Keeps every list the selector reports, in order, so a test can compare the whole sequence of
// reports and not only the last one.
class Recorder : public CategoriesSelectorDelegate
{
public:
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override { reports.push_back(categories); }
    std::vector<std::vector<juce::String>> reports;
};

// Looks a tag up by its shown, upper-case text; on a miss it records a failure and falls back to
// the first tag so the function can still return a reference.
juce::ToggleButton& tagNamed(CategoriesSelector& selector, const juce::String& text)
{
    for (juce::ToggleButton* tag : selector.getTags())
        if (tag->getButtonText() == text)
            return *tag;
    ADD_FAILURE() << "no tag " << text;
    return *selector.getTags().front();
}

// Toggle states in the selector's tag order, e.g. {true, false, true} when the first and third
// tags are on.
std::vector<bool> states(const CategoriesSelector& selector)
{
    std::vector<bool> on;
    for (const juce::ToggleButton* tag : selector.getTags())
        on.push_back(tag->getToggleState());
    return on;
}
} // namespace

using CategoriesSelectorTest = GuiTest;

TEST_F(CategoriesSelectorTest, TagsShowUpperCaseAndReportLowerCaseInClickOrder)
{
    CategoriesSelector selector;
    Recorder recorder;
    selector.delegate = &recorder;
    selector.setCategories({ "Arp", "Bass", "Lead" });
    ASSERT_EQ(selector.getTags().size(), 3u);
    EXPECT_EQ(selector.getTags()[1]->getButtonText(), "BASS");

    // Trace: BASS on reports {bass}; ARP on appends it, giving {bass, arp}; BASS off removes it,
    // leaving {arp}. The order follows the clicks, not the tags' order.
    click(tagNamed(selector, "BASS"));
    click(tagNamed(selector, "ARP"));
    click(tagNamed(selector, "BASS"));
    const std::vector<std::vector<juce::String>> expected { { "bass" }, { "bass", "arp" }, { "arp" } };
    EXPECT_EQ(recorder.reports, expected);
    EXPECT_EQ(selector.getSelectedCategories(), std::vector<juce::String> { "arp" });
}

TEST_F(CategoriesSelectorTest, SelectingSwitchesOnExactlyTheNamedTagsWithoutReporting)
{
    CategoriesSelector selector;
    Recorder recorder;
    selector.delegate = &recorder;
    selector.setCategories({ "Bass", "Keys", "Lead" });

    // Preset files hold lower-case categories: a name in another case matches no tag.
    selector.selectCategories({ "lead", "Bass", "bass" });
    // Only "bass" and "lead" match a tag, so BASS and LEAD are on and KEYS stays off; "Bass"
    // switches nothing on.
    EXPECT_EQ(states(selector), (std::vector<bool> { true, false, true }));
    // The selection is kept exactly as given, including the unmatched "Bass" and the duplicate,
    // rather than being rebuilt from the tags.
    EXPECT_EQ(selector.getSelectedCategories(), (std::vector<juce::String> { "lead", "Bass", "bass" }));
    EXPECT_TRUE(recorder.reports.empty());

    // Highlighting is separate from selection: only the highlighted tag's textColourOffId turns
    // white, and the others stay transparentBlack.
    selector.highlightCategories({ "keys" });
    const std::vector<juce::Colour> outlines { juce::Colours::transparentBlack, juce::Colours::white,
                                               juce::Colours::transparentBlack };
    for (size_t i = 0; i < outlines.size(); ++i)
        EXPECT_EQ(selector.getTags()[i]->findColour(juce::TextButton::textColourOffId), outlines[i]) << i;
}

TEST_F(CategoriesSelectorTest, WrappedRowsAreCentredAndTheRowCountGivesTheHeight)
{
    // Nine-letter names: each tag is 10 / 8.5 / 3 of the width, so two fit in a row and a third
    // does not.
    const float width = 300.0f;
    // 10 / 8.5 * 300 / 3 is about 117.65, so two tags use about 235.3 of the 300 and a third would
    // need about 352.9.
    const float tag = 10.0f / 8.5f * width / 3.0f;
    // Each case gives the names, the row count processButtonPositions must return and the number
    // of tags in each row.
    const struct
    {
        std::vector<juce::String> names;
        int rows;
        std::vector<size_t> perRow;
    } cases[] = {
        { {}, 0, {} },
        { { "Arpeggios" }, 1, { 1 } },
        { { "Arpeggios", "Sequences" }, 1, { 2 } },
        { { "Arpeggios", "Sequences", "Orchestra", "Woodwinds", "Percussed" }, 3, { 2, 2, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names.size());
        CategoriesSelector selector;
        selector.setCategories(c.names);
        ASSERT_EQ(selector.processButtonPositions(width), c.rows);
        // With no names there are no rows, so the per-row checks and the layout check are skipped.
        if (c.rows == 0)
            continue;
        ASSERT_EQ(selector.getRows().size(), c.perRow.size());
        for (size_t r = 0; r < c.perRow.size(); ++r)
        {
            const auto& row = selector.getRows()[r].tags;
            ASSERT_EQ(row.size(), c.perRow[r]);
            const float used = tag * (float) row.size();
            // For a row of two tags, used is about 235.29, so it starts at about 32.35 and ends at
            // about 267.65, with equal gaps on both sides.
            EXPECT_NEAR(row.front().x, (width - used) / 2.0f, 1e-3f);
            EXPECT_NEAR(row.back().x + row.back().width, (width + used) / 2.0f, 1e-3f);
        }

        // Every row takes an equal share of the height.
        selector.setBounds(0, 0, (int) width, 60 * c.rows);
        // With three rows the selector is 180 high, so the last row's button sits at y 120 with a
        // height of 60, at its computed x truncated to an int.
        const juce::Rectangle<int> last = selector.getRows().back().tags.back().button->getBounds();
        EXPECT_EQ(last.getY(), 60 * (c.rows - 1));
        EXPECT_EQ(last.getHeight(), 60);
        EXPECT_EQ(last.getX(), (int) selector.getRows().back().tags.back().x);
    }
}

TEST_F(CategoriesSelectorTest, ATagWiderThanTheWidthLeavesAnEmptyRowBeforeIt)
{
    // 41 / 8.5 / 3 of the width: wider than the width, so it wraps at once.
    CategoriesSelector selector;
    selector.setCategories({ juce::String::repeatedString("X", 40), "Bass" });
    // 41 / 8.5 / 3 * 100 is about 160.8, so the long tag opens a second row, leaving the first row
    // empty. "Bass" (5 / 8.5 / 3 * 100, about 19.6) cannot fit beside it and starts a third row.
    EXPECT_EQ(selector.processButtonPositions(100.0f), 3);
    EXPECT_TRUE(selector.getRows()[0].tags.empty());
    EXPECT_EQ(selector.getRows()[1].tags.size(), 1u);
    EXPECT_EQ(selector.getRows()[2].tags.size(), 1u);
}

TEST_F(CategoriesSelectorTest, ASingleRowFillsTheWidthInProportionToTheTexts)
{
    CategoriesSelector selector;
    // singleRow replaces wrapping with one row whose widths are in proportion to each text's
    // length plus one.
    selector.singleRow = true;
    selector.setCategories({ "Fx", "Keys", "Sequence" });
    EXPECT_EQ(selector.processButtonPositions(170.0f), 1);
    const auto& tags = selector.getRows().front().tags;
    ASSERT_EQ(tags.size(), 3u);
    // Lengths plus one: 3, 5 and 9 of 17.
    EXPECT_NEAR(tags[0].width, 30.0f, 1e-3f);
    EXPECT_NEAR(tags[1].width, 50.0f, 1e-3f);
    EXPECT_NEAR(tags[2].width, 90.0f, 1e-3f);
    EXPECT_NEAR(tags[2].x + tags[2].width, 170.0f, 1e-3f);
}
