/*
 * Tests the page selector tab strip. init builds one toggle tab per title with one tab selected,
 * and resizing splits the width among the tabs. A click selects a single tab and reports its index
 * to the delegate, while updateState reports a page without changing the tabs. RecordingPages
 * keeps each reported index in order, and each test sets an editor scale before building a
 * selector.
 */
#include "support/ControlFixture.h"
#include "support/TestWindow.h"
#include "ui/UI/PageSelector.h"
#include "ui/UI/PageSelectorDelegate.h"

namespace
{
class RecordingPages : public PageSelectorDelegate
{
public:
    void onPageSelected(int page) override { selected.push_back(page); }
    std::vector<int> selected;
};

const std::vector<std::string> titles { "GENERAL", "FM", "FILTER / DRIVE", "MODULATION", "MOTION", "FXs" };

using PageSelectorTest = GuiTest;
} // namespace

TEST_F(PageSelectorTest, SharesItsWidthAmongTheTabs)
{
    setEditorScale();
    RecordingPages pages;
    PageSelector selector(&pages);
    selector.setSize(1400, 40);
    selector.init(titles, 1);
    ASSERT_EQ(selector.getNumTabs(), 6);
    // At width 1400 each of the six tabs is 233 wide, with tab k starting at 1 + 233·k after a
    // 1-pixel inset. The tabs are 38 high in a 40-high strip, leaving 1 pixel above and below.
    const int lefts[] = { 1, 234, 467, 700, 933, 1166 };
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(selector.getTab(k).getBounds(), juce::Rectangle<int>(lefts[k], 1, 233, 38)) << k;
        EXPECT_EQ(selector.getTab(k).getButtonText(), juce::String(titles[(size_t) k])) << k;
        // init's second argument picks the tab toggled on, here index 1, FM.
        EXPECT_EQ(selector.getTab(k).getToggleState(), k == 1) << k;
    }
    // Selecting the initial tab in init reports nothing to the delegate.
    EXPECT_TRUE(pages.selected.empty());
}

TEST_F(PageSelectorTest, AClickSelectsThatTabAlone)
{
    setEditorScale();
    RecordingPages pages;
    PageSelector selector(&pages);
    selector.setSize(600, 30);
    selector.init(titles, 1);
    TestWindow window(selector);
    window.click(selector.getTab(2).getBounds().toFloat().getCentre());
    // Clicking a tab that is already selected still reports it, so 2 is recorded twice.
    window.click(selector.getTab(2).getBounds().toFloat().getCentre());
    window.click(selector.getTab(5).getBounds().toFloat().getCentre());
    EXPECT_EQ(pages.selected, (std::vector<int> { 2, 2, 5 }));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(selector.getTab(k).getToggleState(), k == 5) << k;

    // With a null delegate, a click still toggles the tab.
    PageSelector alone(nullptr);
    alone.setSize(600, 30);
    alone.init(titles, 0);
    TestWindow other(alone);
    other.click(alone.getTab(3).getBounds().toFloat().getCentre());
    EXPECT_TRUE(alone.getTab(3).getToggleState());
}

TEST_F(PageSelectorTest, UpdatingTheStateSelectsThePageAndLeavesTheTabs)
{
    setEditorScale();
    RecordingPages pages;
    PageSelector selector(&pages);
    selector.setSize(600, 30);
    selector.init(titles, 1);
    // updateState forwards the page to the delegate but leaves tab 1 toggled.
    selector.updateState(4);
    EXPECT_EQ(pages.selected, std::vector<int> { 4 });
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(selector.getTab(k).getToggleState(), k == 1) << k;

    PageSelector alone(nullptr);
    alone.init(titles, 0);
    alone.updateState(2); // no one to tell
    EXPECT_TRUE(alone.getTab(0).getToggleState());
}

TEST_F(PageSelectorTest, LightsTheSelectedTab)
{
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        PageSelector selector(nullptr);
        // The width scales with the editor; the height comes from the look and feel at the current
        // scale.
        selector.setSize((int) (1400 * scale), (int) (CommonLookAndFeel::getPageSelectorHeight()));
        selector.init(titles, 1);
        const juce::Image image = snapshotOnBackground(selector, "scale " + juce::String(scale));
        // Near a corner, away from the text: a light box, and a dark faint gradient elsewhere.
        const juce::Rectangle<float> selected = selector.getTab(1).getBounds().toFloat();
        // Two pixels in from the selected tab's top-left corner, the colour must be near white
        // within tolerance 2. An unselected tab's bottom-left must be near 20% blue over the
        // background within tolerance 6.
        EXPECT_TRUE(pixelNear(image, selected.getTopLeft() + juce::Point<float>(2, 2), Krelix::white, 2)) << scale;
        const juce::Rectangle<float> other = selector.getTab(3).getBounds().toFloat();
        EXPECT_TRUE(pixelNear(image, other.getBottomLeft() + juce::Point<float>(2, -2),
                              onBackground(Krelix::blue.withAlpha(0.2f)), 6))
            << scale;
    }
}
