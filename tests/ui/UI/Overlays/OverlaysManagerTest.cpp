/*
 * Tests the overlay manager, which owns the alert, about and preset browser overlays. It hands
 * them to the editor unparented and hidden, and shows at most one at a time. Searches records
 * search text from the preset browser. Visible, with its PrintTo, captures the three visibility
 * flags so gtest can compare and print them.
 */
#include "support/GuiTest.h"
#include "ui/UI/Overlays/OverlaysManager.h"

#include <vector>

namespace
{
// A preset browser delegate that ignores every callback except search text changes, which it
// records in texts.
class Searches : public PresetBrowserDelegate
{
public:
    void onPresetDirectorySelected(PresetDirectory*) override {}
    void onPresetSelected(Preset*) override {}
    void onSavePreset() override {}
    void onSavePresetAs(juce::String, std::vector<juce::String>) override {}
    void onDeletePreset() override {}
    void onSelectedCategoriesChanged(std::vector<juce::String>) override {}
    void onSearchStringChanged(juce::String text) override { texts.push_back(text); }
    void onPresetFav(Preset*) override {}
    std::vector<juce::String> texts;
};

struct Visible
{
    bool about, alert, browser;
    bool operator==(const Visible& other) const
    {
        return about == other.about && alert == other.alert && browser == other.browser;
    }
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to show a Visible in failure
// messages.
void PrintTo(const Visible& v, std::ostream* out)
{
    *out << "about " << v.about << ", alert " << v.alert << ", browser " << v.browser;
}

Visible visible(const OverlaysManager& overlays)
{
    return { overlays.getAbout().isVisible(), overlays.getAlert().isVisible(), overlays.getBrowser().isVisible() };
}
} // namespace

using OverlaysManagerTest = GuiTest;

TEST_F(OverlaysManagerTest, ItMakesTheThreeOverlaysHiddenForTheEditorToAdd)
{
    Searches searches;
    // Built with the Searches delegate and one tag, so the test can check that both reach the
    // browser.
    OverlaysManager overlays(&searches, nullptr, {}, true, { "Bass" });
    EXPECT_EQ(overlays.getOverlays(),
              (std::vector<Overlay*> { &overlays.getAlert(), &overlays.getAbout(), &overlays.getBrowser() }));
    EXPECT_EQ(overlays.toOverlay(OverlaysManager::About), &overlays.getAbout());
    EXPECT_EQ(overlays.toOverlay(OverlaysManager::Alert), &overlays.getAlert());
    EXPECT_EQ(overlays.toOverlay(OverlaysManager::PresetBrowser), &overlays.getBrowser());
    // A code past PresetBrowser maps to no overlay.
    EXPECT_EQ(overlays.toOverlay((OverlaysManager::EOverlay) 3), nullptr);
    EXPECT_EQ(visible(overlays), (Visible { false, false, false }));
    for (Overlay* overlay : overlays.getOverlays())
        EXPECT_EQ(overlay->getParentComponent(), nullptr);
    // The single tag passed to the constructor appears as one tag in the browser's categories
    // selector.
    EXPECT_EQ(overlays.getBrowser().getCategoriesSelector().getTags().size(), 1u);

    // Firing the search bar's change handler reaches the delegate given to the manager, which
    // records one text.
    overlays.getBrowser().onSearchBarTextChanged();
    EXPECT_EQ(searches.texts.size(), 1u);
}

TEST_F(OverlaysManagerTest, AtMostOneOverlayShowsAtATime)
{
    // Null delegates and no tags: showing and toggling must still work.
    OverlaysManager overlays(nullptr, nullptr, {}, false, {});
    const auto about = OverlaysManager::About;
    const auto browser = OverlaysManager::PresetBrowser;

    EXPECT_TRUE(overlays.toggle(about));
    EXPECT_EQ(visible(overlays), (Visible { true, false, false }));
    // Showing the browser hides the about overlay that was up.
    overlays.show(browser);
    EXPECT_EQ(visible(overlays), (Visible { false, false, true }));
    EXPECT_TRUE(overlays.toggle(about));
    // toggle returns whether the overlay is visible afterwards: true when it shows the overlay,
    // false on the next call, which hides it.
    EXPECT_FALSE(overlays.toggle(about));
    EXPECT_EQ(visible(overlays), (Visible { false, false, false }));

    overlays.displayAlert("Preset could not be saved");
    EXPECT_EQ(visible(overlays), (Visible { false, true, false }));
    EXPECT_EQ(overlays.getAlert().getMessageLabel().getText(), "Preset could not be saved");

    // A code without an overlay hides them all when shown, and changes nothing when toggled.
    EXPECT_FALSE(overlays.toggle((OverlaysManager::EOverlay) 7));
    EXPECT_EQ(visible(overlays), (Visible { false, true, false }));
    overlays.show((OverlaysManager::EOverlay) 7);
    EXPECT_EQ(visible(overlays), (Visible { false, false, false }));

    overlays.show(about);
    overlays.hideAll();
    EXPECT_EQ(visible(overlays), (Visible { false, false, false }));
}
