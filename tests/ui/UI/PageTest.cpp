/*
 * Tests how a page lays out its sections. Each section has a width weight, a row, a height weight
 * and a reference to a section in the previous row, under which its own row starts. Each case
 * builds empty sections and hands them to a Page as UISection entries. It then sizes the page and
 * compares every section's bounds with the expected rectangle.
 */
#include "support/GuiTest.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Page.h"
#include "ui/UI/Section.h"

#include <memory>
#include <vector>

namespace
{
// One section of a case: width weight, row index, height weight, reference index into the previous
// row, and the bounds expected after layout.
struct Placed
{
    float width;
    int row;
    float height;
    int reference;
    juce::Rectangle<int> expected;
};
} // namespace

TEST(Page, PlacesSectionsByTheirWeightsInRows)
{
    // Look-and-feel values are initialised for a window 590 high before any page is laid out.
    CommonLookAndFeel::initValues(590.0f, true, true);
    CommonLookAndFeel::setCurrentWindowHeight(590.0f);
    // In the first case the weights sum to 11, so one unit is 1320/11 = 120 wide, and in the
    // second 100/3 truncates to 33. In the fourth, the rows' smallest height weights, 1 and 2,
    // split 300 into 100 and 200. Row 1 therefore starts at y 100, while section 0, with weight 2,
    // is 200 tall.
    const struct
    {
        const char* name;
        int width, height;
        std::vector<Placed> sections;
    } cases[] = {
        { "one row, weights 1 2 1 4 3",
          1320,
          400,
          { { 1, 0, 1, 0, { 0, 0, 120, 400 } },
            { 2, 0, 1, 0, { 120, 0, 240, 400 } },
            { 1, 0, 1, 0, { 360, 0, 120, 400 } },
            { 4, 0, 1, 0, { 480, 0, 480, 400 } },
            { 3, 0, 1, 0, { 960, 0, 360, 400 } } } },
        { "weights that do not divide the width evenly: truncated",
          100,
          50,
          { { 1, 0, 1, 0, { 0, 0, 33, 50 } }, { 1, 0, 1, 0, { 33, 0, 33, 50 } }, { 1, 0, 1, 0, { 66, 0, 33, 50 } } } },
        { "a second row under the second section of the first",
          400,
          300,
          { { 1, 0, 1, 0, { 0, 0, 133, 150 } },
            { 1, 0, 1, 0, { 133, 0, 133, 150 } },
            { 1, 0, 1, 0, { 266, 0, 133, 150 } },
            { 1, 1, 1, 1, { 133, 150, 133, 150 } },
            { 2, 1, 1, 0, { 266, 150, 266, 150 } } } },
        { "a row takes the smallest height weight of its sections",
          300,
          300,
          { { 1, 0, 2, 0, { 0, 0, 150, 200 } },
            { 1, 0, 1, 0, { 150, 0, 150, 100 } },
            { 2, 1, 2, 1, { 150, 100, 300, 200 } } } },
        { "a reference beyond the previous row: under its first section",
          200,
          200,
          { { 1, 0, 1, 0, { 0, 0, 200, 100 } }, { 1, 1, 1, 7, { 0, 100, 200, 100 } } } },
    };
    for (const auto& c : cases)
    {
        std::vector<std::unique_ptr<Section>> owned;
        std::vector<UISection> layout;
        for (const Placed& p : c.sections)
        {
            // Bare sections with no columns and no title; only their placement is checked.
            owned.push_back(std::make_unique<Section>(std::vector<UIColumn> {}, "", Krelix::blue, -1, -1, true, false, false));
            layout.push_back({ owned.back().get(), p.width, p.row, p.height, p.reference });
        }
        Page page(layout, "FXs");
        EXPECT_EQ(page.getTitle(), "FXs");
        // Setting the size runs the layout. Each section must then be visible, parented to the
        // page and at its expected bounds.
        page.setSize(c.width, c.height);
        for (size_t i = 0; i < owned.size(); ++i)
        {
            EXPECT_TRUE(owned[i]->isVisible()) << c.name << " " << i;
            EXPECT_EQ(owned[i]->getParentComponent(), &page) << c.name << " " << i;
            EXPECT_EQ(owned[i]->getBounds(), c.sections[i].expected) << c.name << " " << i;
        }
    }
}
