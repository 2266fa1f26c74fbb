/*
 * Drives PluginHeader the way a user would, by clicking its buttons, then checks its layout, what
 * is visible, the web pages it opens and the requests it sends to its delegate. The first fixture
 * builds a header with no preset library. Requests records each delegate call by name, and a
 * WebLinkOpener::ScopedLauncher captures the links, so no browser is started. The later tests use
 * PresetEditorTest to run the header inside a full editor with a preset library. They check the
 * preset name text, a race between the audio thread and the display refresh, and snapshots at
 * several scales.
 */
#include "support/PresetEditorRig.h"
#include "ui/LookAndFeel/LookAndFeelProbes.h"
#include "ui/UI/PluginHeader.h"
#include "ui/UI/WebLinkOpener.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The header's requests, by name, in order.
class Requests : public PluginHeaderDelegate
{
public:
    // Each override appends a short name, so one check compares the whole sequence of requests.
    // Names for saves and deletes carry the preset name and categories, so their arguments are
    // checked too.
    void onPresetDirectorySelected(PresetDirectory*) override { add("folder"); }
    void onPresetSelected(Preset*) override { add("preset"); }
    void savePreset(Preset* preset) override { add("save " + preset->name); }
    void savePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        // Categories are joined with commas after a space, so an empty list leaves a trailing
        // space, as in "save as Warm Pad ".
        add("save as " + name + " " + juce::StringArray(categories.data(), (int) categories.size()).joinIntoString(","));
    }
    void deletePreset(Preset* preset) override { add("delete " + preset->name); }
    void onSelectedCategoriesChanged(std::vector<juce::String>) override { add("categories"); }
    void onSearchStringChanged(juce::String) override { add("search"); }
    void onPresetFav(Preset*) override { add("favourite"); }
    void onRandomize() override { add("randomize"); }
    void onUndo() override { add("undo"); }
    void onRedo() override { add("redo"); }
    // The tests below see this call when the name button closes the browser, and they expect the
    // entry "browser closed".
    void onPresetBrowserOpened() override { add("browser closed"); }

    std::vector<juce::String> names;

private:
    void add(const juce::String& name) { names.push_back(name); }
};

// A header without a preset library, sized as the editor sizes it at scale 1.
class HeaderTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A window height of 590 with these values is the scale at which the bounds in
        // EveryButtonHasItsPlaceAtScaleOne hold.
        CommonLookAndFeel::initValues(590.0f, true, true);
        CommonLookAndFeel::setCurrentWindowHeight(590.0f);
        // The delegate is set before any click, so every test's requests reach the recorder.
        header.setDelegate(&requests);
        header.setBounds(0, 0, 1400, 57);
    }

    // Every web page the header opens while the function runs.
    template <class Action>
    std::vector<juce::String> opened(Action action)
    {
        std::vector<juce::String> urls;
        // The launcher is replaced only while action runs and is restored when recorder leaves
        // scope, so links are collected instead of opened.
        const WebLinkOpener::ScopedLauncher recorder([&](const juce::URL& url) { urls.push_back(url.toString(true)); });
        action();
        return urls;
    }

    // Built with no library, blank logo images and the single category "Bass".
    PluginHeader header { nullptr, juce::Image(), juce::Image(), { "Bass" }, true, "krlxsprax" };
    Requests requests;
};
} // namespace

TEST_F(HeaderTest, EveryButtonHasItsPlaceAtScaleOne)
{
    // Bounds are relative to each component's parent. The arrows and the preset name sit inside
    // the preset area, so "next" at x 321 is the area's width, 349, minus its own width, 28. The
    // update button takes exactly the app name's place.
    const struct
    {
        const char* name;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "logo", &header.getAppLogoButton(), { 7, 5, 47, 47 } },
        { "app name", &header.getAppNameButton(), { 58, 5, 463, 47 } },
        { "update", &header.getUpdateButton(), { 58, 5, 463, 47 } },
        { "preset area", &header.getPresetArea(), { 525, 5, 349, 47 } },
        { "previous", &header.getPreviousArrow(), { 0, 9, 28, 28 } },
        { "next", &header.getNextArrow(), { 321, 9, 28, 28 } },
        { "preset name", &header.getPresetNameButton(), { 30, 0, 287, 47 } },
        { "randomize", &header.getRandomizeButton(), { 902, 5, 47, 47 } },
        { "undo", &header.getUndoButton(), { 977, 5, 47, 47 } },
        { "redo", &header.getRedoButton(), { 1024, 5, 47, 47 } },
        { "help", &header.getHelpButton(), { 1300, 16, 23, 23 } },
        { "maker logo", &header.getMakerLogoButton(), { 1347, 5, 47, 47 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component->getBounds(), c.bounds) << c.name;
}

TEST_F(HeaderTest, TheUpdateButtonShowsForANewerVersionOnlyAndThenStays)
{
    // Versions are read as three numbers, so "1.10.0" counts as newer than 1.4.0, while "1.5" and
    // "1.5.0b" never show the button.
    const struct
    {
        const char* latest;
        bool shown;
    } cases[] = {
        { "", false },      { "1.4.0", false }, { "1.3.9", false }, { "0.9.9", false }, { "1.5", false },
        { "1.5.0b", false }, { "1.4.1", true },  { "1.5.0", true },  { "1.10.0", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.latest);
        // A fresh header for each case, so one case's visibility cannot carry into the next.
        PluginHeader fresh(nullptr, {}, {}, {}, false, "krlxsprax");
        fresh.latestVersion = c.latest;
        // Setting latestVersion alone changes nothing; only updateUI reads it.
        EXPECT_FALSE(fresh.getUpdateButton().isVisible());
        fresh.updateUI();
        EXPECT_EQ(fresh.getUpdateButton().isVisible(), c.shown);
        // Going back to 1.4.0 neither hides a shown button nor shows a hidden one.
        fresh.latestVersion = "1.4.0";
        fresh.updateUI();
        EXPECT_EQ(fresh.getUpdateButton().isVisible(), c.shown);
    }

    // The update page is reached through the launcher, so the test captures the address without
    // opening it.
    header.latestVersion = "1.5.0";
    header.updateUI();
    EXPECT_EQ(opened([&] { click(header.getUpdateButton()); }),
              std::vector<juce::String> { "https://krelix.example/update/krlxsprax" });
}

TEST_F(HeaderTest, TheHelpButtonAppearsWithAWebLinkAndOpensIt)
{
    EXPECT_FALSE(header.getHelpButton().isVisible());
    // An empty link or one with a scheme other than http or https keeps the button hidden.
    for (const char* notWeb : { "", "file:///etc/passwd", "javascript:alert(1)" })
    {
        header.helpLink = notWeb;
        header.updateUI();
        EXPECT_FALSE(header.getHelpButton().isVisible()) << notWeb;
    }
    header.helpLink = "https://krelix.example/help/sprax";
    // As with latestVersion, a new helpLink takes effect only at the next updateUI.
    EXPECT_FALSE(header.getHelpButton().isVisible());
    header.updateUI();
    EXPECT_TRUE(header.getHelpButton().isVisible());
    EXPECT_EQ(opened([&] { click(header.getHelpButton()); }),
              std::vector<juce::String> { "https://krelix.example/help/sprax" });
    // The maker logo opens its own fixed address.
    EXPECT_EQ(opened([&] { click(header.getMakerLogoButton()); }), std::vector<juce::String> { "https://krelix.example" });
}

TEST_F(HeaderTest, TheIconButtonsAskTheEditor)
{
    // Undo and redo start disabled and follow canUndo and canRedo.
    EXPECT_FALSE(header.getUndoButton().isEnabled());
    EXPECT_FALSE(header.getRedoButton().isEnabled());
    header.canUndo(true);
    header.canRedo(true);
    // The clicks are made in this order, and the delegate must see them in the same order.
    click(header.getRandomizeButton());
    click(header.getUndoButton());
    click(header.getRedoButton());
    EXPECT_EQ(requests.names, (std::vector<juce::String> { "randomize", "undo", "redo" }));
    // Each flag is kept separately: turning redo off leaves undo enabled.
    header.canRedo(false);
    EXPECT_TRUE(header.getUndoButton().isEnabled());
    EXPECT_FALSE(header.getRedoButton().isEnabled());

    // Without an editor the clicks reach nobody.
    header.setDelegate(nullptr);
    click(header.getRandomizeButton());
    EXPECT_EQ(requests.names.size(), 3u);
}

TEST_F(HeaderTest, ThePresetNameOpensTheBrowserAndClosingItAsksForTheFavourites)
{
    PresetBrowser& browser = header.getPresetBrowser();
    click(header.getPresetNameButton());
    EXPECT_TRUE(browser.isVisible());
    // Opening the browser sends no request.
    EXPECT_TRUE(requests.names.empty());
    click(header.getPresetNameButton());
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(requests.names, std::vector<juce::String> { "browser closed" });

    // Closing with the browser's Done button sends no further request, unlike closing through the
    // name button.
    click(header.getPresetNameButton());
    click(browser.getDoneButton());
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(requests.names.size(), 1u);

    // The logo and the name toggle the about box, which takes the browser's place.
    OverlaysManager& overlays = header.getOverlaysManager();
    click(header.getPresetNameButton());
    // The app name opens the about box and hides the open browser; the logo then closes the box
    // again.
    click(header.getAppNameButton());
    EXPECT_TRUE(overlays.getAbout().isVisible());
    EXPECT_FALSE(browser.isVisible());
    click(header.getAppLogoButton());
    EXPECT_FALSE(overlays.getAbout().isVisible());
}

TEST_F(HeaderTest, WithoutALoadedPresetAnOverwriteSavesUnderTheLastSaveAsName)
{
    // No library: nothing is loaded, and no name was saved as yet.
    header.onSavePreset();
    header.onSavePresetAs("Warm Pad", { "pads" });
    // After a save-as, an overwrite reuses the name "Warm Pad" but not its categories.
    header.onSavePreset();
    // A delete with nothing loaded sends nothing, so it adds no entry.
    header.onDeletePreset();
    EXPECT_EQ(requests.names, (std::vector<juce::String> { "save as  ", "save as Warm Pad pads", "save as Warm Pad " }));
}

// ---------------------------------------------------------------------------------------------
// Over the instrument's own preset library

using HeaderWithLibrary = PresetEditorTest;

TEST_F(HeaderWithLibrary, ThePresetNameShowsAStarWhileTheLoadedPresetIsModified)
{
    // The fixture's loaded preset starts unmodified, so its name is shown without a star.
    header->updateUI();
    EXPECT_EQ(header->getPresetNameButton().getButtonText(), "REROVEZ EVUVO");

    juce::RangedAudioParameter& volume = *processor->getParameterTree().getParameter("Volume");
    // A host change marks the preset modified, but the button text changes only at the next
    // updateUI, which adds the star prefix.
    volume.setValueNotifyingHost(0.2f);
    EXPECT_EQ(header->getPresetNameButton().getButtonText(), "REROVEZ EVUVO");
    header->updateUI();
    EXPECT_EQ(header->getPresetNameButton().getButtonText(), "*REROVEZ EVUVO");

    // A load clears the modification.
    editor->setPreset(find("GRAND PIANO"));
    header->updateUI();
    EXPECT_EQ(header->getPresetNameButton().getButtonText(), "GRAND PIANO");
}

// Host automation marks the preset modified on the audio thread while the tick may be refreshing
// the name: a change that arrives meanwhile is shown at the next tick, never lost.
TEST_F(HeaderWithLibrary, AChangeArrivingWhileTheNameIsRefreshedShowsAtTheNextTick)
{
    // The outcome depends on timing, so the race is repeated 300 times to give the two threads
    // many chances to interleave.
    for (int attempt = 0; attempt < 300; ++attempt)
    {
        // As after a load: not modified, the name due for a refresh.
        library->setModified(false);
        library->setChangedForDisplay(true);
        header->updateUI();
        ASSERT_EQ(header->getPresetNameButton().getButtonText(), "REROVEZ EVUVO");

        std::atomic<bool> changed { false };
        // Plays the audio thread's part. The flag is raised only after parameterHasChanged
        // returns, so once the loop sees it, the change is complete.
        std::thread audio([&] {
            library->parameterHasChanged();
            changed.store(true);
        });
        // Refreshes as often as loads could ask for them, until the change is in.
        do
        {
            library->setChangedForDisplay(true);
            header->updateUI();
        } while (!changed.load());
        audio.join();
        // After the join, a single updateUI must be enough to show the star in every attempt.
        header->updateUI();
        ASSERT_EQ(header->getPresetNameButton().getButtonText(), "*REROVEZ EVUVO") << "attempt " << attempt;
    }
}

TEST_F(HeaderWithLibrary, WithNoPresetLoadedTheNameIsDefault)
{
    // An empty state block means restart comes up with no preset loaded. The name reads "DEFAULT"
    // both at construction and after a refresh.
    bytes = juce::MemoryBlock();
    restart();
    ASSERT_EQ(library->getLoadedPreset(), nullptr);
    EXPECT_EQ(header->getPresetNameButton().getButtonText(), "DEFAULT");
    header->updateUI();
    EXPECT_EQ(header->getPresetNameButton().getButtonText(), "DEFAULT");
}

using HeaderDrawing = PresetEditorTest;

TEST_F(HeaderDrawing, TheHeaderAtEachScale)
{
    // Three scales, below, at and above 1, each laid out and saved as its own snapshot.
    for (const float scale : { 0.5f, 1.0f, 1.2f })
    {
        SCOPED_TRACE(scale);
        layOut(scale);
        // Only the scale above 1 gets a newer version, so the update indicator is drawn there and
        // the app name at the other scales.
        header->latestVersion = scale > 1.0f ? "1.5.0" : "";
        header->helpLink = "https://krelix.example/help";
        header->canUndo(true);
        header->updateUI();
        // The header draws nothing of its own: it lies on the editor's background.
        const juce::Image image = snapshot(*editor, scaleName(scale));

        // The name button's bounds are relative to the preset area, so the area's position is
        // added to get editor coordinates.
        const juce::Rectangle<int> name = header->getPresetNameButton().getBounds() + header->getPresetArea().getPosition();
        // A point in from the left edge by 30 % of the height, at mid height, must show the
        // background colour, while white ink appears elsewhere in the button.
        EXPECT_TRUE(pixelNear(image, name.getCentre().toFloat().withX((float) name.getX() + 0.3f * name.getHeight()),
                              Krelix::background));
        EXPECT_FALSE(inkOf(image, name, juce::Colours::white, Krelix::background).isEmpty());
        const juce::Rectangle<int> appName = header->getAppNameButton().getBounds();
        if (scale > 1.0f)
        {
            // With the update shown, red is expected 8 pixels in from the app name's right edge.
            EXPECT_TRUE(pixelNear(image, appName.getCentre().toFloat().withX((float) appName.getRight() - 8.0f), Krelix::red));
        }
        else
        {
            // At the other scales the app name draws white ink in its upper half and blue ink in
            // its lower third.
            EXPECT_FALSE(inkOf(image, appName.withTrimmedBottom(appName.getHeight() / 2), juce::Colours::white,
                               Krelix::background)
                             .isEmpty());
            EXPECT_FALSE(inkOf(image, appName.withTrimmedTop(appName.getHeight() * 2 / 3), Krelix::blue,
                               Krelix::background)
                             .isEmpty());
        }
        // The dice's rounded square, stroked in white, starts at 18 % of the button.
        const juce::Rectangle<int> dice = header->getRandomizeButton().getBounds();
        EXPECT_TRUE(strokeAt(image, { dice.getX() + 0.18f * dice.getWidth(), dice.getCentreY() + 0.0f }, juce::Colours::white));
        EXPECT_FALSE(inkOf(image, header->getHelpButton().getBounds(), juce::Colours::white, Krelix::background).isEmpty());
    }
}
