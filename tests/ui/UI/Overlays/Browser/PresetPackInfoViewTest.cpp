/*
 * Tests the preset pack panel: its fixed layout, what it shows or hides for each pack, its
 * download status bar and how it draws at each editor scale. The `Pack` helper builds a pack
 * folder with presets. `opened` reports which links a click on the web button would launch.
 * `TestDownload` is a download whose running state and progress each test sets by hand. A single
 * view is reused across cases, so each case also checks that nothing from the pack before it
 * lingers.
 */
#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/LookAndFeel/LookAndFeelProbes.h"
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/UI/Overlays/Browser/PackDownload.h"
#include "ui/UI/Overlays/Browser/PresetPackInfoView.h"
#include "ui/UI/WebLinkOpener.h"

#include <limits>
#include <memory>
#include <vector>

namespace
{
// A flat orange 50 x 50 picture, so the drawing test can find the image by its colour.
juce::Image picture()
{
    juce::Image image(juce::Image::RGB, 50, 50, true);
    juce::Graphics(image).fillAll(Krelix::orange);
    return image;
}

// A pack folder plus the presets made in it. The presets are built with the folder's address, so a
// `Pack` must stay where it was made.
struct Pack
{
    Pack(const char* name, int presets, const char* link, bool withImage) : folder(PackInfo::Pack, name)
    {
        folder.packInfo.name = name;
        folder.packInfo.description = juce::String("All about ") + name + ".";
        folder.packInfo.webLink = juce::URL(link);
        if (withImage)
            folder.image = picture();
        // One preset per count, named P0, P1 and so on; the count label is checked against this
        // number.
        for (int i = 0; i < presets; ++i)
            owned.push_back(std::make_unique<Preset>("P" + juce::String(i), &folder, std::vector<juce::String>(),
                                                     std::vector<juce::String>()));
    }

    PresetDirectory folder;
    std::vector<std::unique_ptr<Preset>> owned;
};

// Returns the URLs that one click on the web button sends to the launcher while the recorder is
// installed. A hidden button is not clicked, so it yields an empty list.
std::vector<juce::String> opened(PresetPackInfoView& view)
{
    std::vector<juce::String> urls;
    const WebLinkOpener::ScopedLauncher recorder([&](const juce::URL& url) { urls.push_back(url.toString(true)); });
    if (view.getWebButton().isVisible())
    {
        GuiTest::click(view.getWebButton());
    }
    return urls;
}
} // namespace

using PresetPackInfoViewTest = GuiTest;

TEST_F(PresetPackInfoViewTest, ThePictureCarriesTheWebButtonBesideTheNameAboveTheDescription)
{
    PresetPackInfoView view;
    view.setBounds(0, 0, 500, 300);
    // At 500 x 300 the inner area starts 25 in. The web button ends at 170, just inside the
    // picture's bottom-right corner at 171, and the name label runs from 178 to 475, the inner
    // right edge.
    EXPECT_EQ(view.getPackImage().getBounds(), juce::Rectangle<int>(31, 31, 140, 140));
    EXPECT_EQ(view.getWebButton().getBounds(), juce::Rectangle<int>(144, 144, 26, 26));
    EXPECT_EQ(view.getNameLabel().getBounds(), juce::Rectangle<int>(178, 25, 297, 153));
    EXPECT_EQ(view.getPresetCountLabel().getBounds(), juce::Rectangle<int>(178, 148, 297, 30));
    EXPECT_EQ(view.getDescriptionLabel().getBounds(), juce::Rectangle<int>(25, 178, 450, 77));
    EXPECT_FLOAT_EQ(view.getNameLabel().getFont().getHeight(), 27.0f);
    EXPECT_FLOAT_EQ(view.getDescriptionLabel().getFont().getHeight(), 18.0f);
    // No download ever runs.
    EXPECT_FALSE(view.getStatusBar().isVisible());
}

TEST_F(PresetPackInfoViewTest, EachPackShowsWhatItHasAndHidesWhatItLacks)
{
    Pack full("BANK A", 4, "https://krelix.example/packs/bank-a", true);
    Pack plain("BANK B", 1, "", false);
    Pack empty("EMPTY", 0, "", false);
    Pack local("LOCAL", 2, "file:///etc/passwd", true);
    // Cases run in order on one view, so each checks what the pack before it left behind.
    const struct
    {
        PresetDirectory* folder;
        bool image;
        const char* count;
        bool web;
        std::vector<juce::String> opens;
    } cases[] = {
        { &full.folder, true, "4 presets", true, { "https://krelix.example/packs/bank-a" } },
        // A pack without a link hides the button the pack before had.
        { &plain.folder, false, "1 presets", false, {} },
        { &empty.folder, false, "", false, {} },
        // A link to anything but a web page is no link.
        { &local.folder, true, "2 presets", false, {} },
        { nullptr, true, "2 presets", false, {} },
    };
    PresetPackInfoView view;
    view.setBounds(0, 0, 500, 300);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder != nullptr ? c.folder->name : "null");
        view.fillPackInfo(c.folder);
        EXPECT_EQ(view.getPackImage().isVisible(), c.image);
        if (c.folder != nullptr)
        {
            EXPECT_EQ(view.getNameLabel().getText(), c.folder->packInfo.name);
            EXPECT_EQ(view.getDescriptionLabel().getText(), c.folder->packInfo.description);
        }
        EXPECT_EQ(view.getPresetCountLabel().getText(), c.count);
        EXPECT_EQ(view.getWebButton().isVisible(), c.web);
        EXPECT_EQ(opened(view), c.opens);
        // The places stay, whatever shows.
        EXPECT_EQ(view.getNameLabel().getBounds(), juce::Rectangle<int>(178, 25, 297, 153));
    }
}

namespace
{
// Stands in for a running download; the tests flip `running` and `progress` between updates.
struct TestDownload : PackDownload
{
    bool isRunning() const override { return running; }
    float getProgress() const override { return progress; }
    bool running = false;
    float progress = 0.0f;
};
} // namespace

TEST_F(PresetPackInfoViewTest, TheStatusBarShowsARunningDownloadOnlyUnderTheDescription)
{
    // The bar's bounds below are checked at scale 1.
    setEditorScale(1.0f);
    Pack pack("BANK A", 4, "", false);
    PresetPackInfoView view;
    view.setBounds(0, 0, 500, 300);
    view.fillPackInfo(&pack.folder);
    StatusBar& bar = view.getStatusBar();
    view.updateStatusBar();
    EXPECT_FALSE(bar.isVisible()) << "nothing downloads";

    TestDownload download;
    view.setDownload(&download);
    view.updateStatusBar();
    EXPECT_FALSE(bar.isVisible()) << "not yet running";

    download.running = true;
    const struct
    {
        float progress;
        float shown;
        const char* text;
    } steps[] = {
        { 0.5f, 0.5f, "DOWNLOADING ... 50%" },
        { 0.004f, 0.004f, "DOWNLOADING ... 0%" },
        { 1.5f, 1.0f, "DOWNLOADING ... 100%" },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, "DOWNLOADING ... 0%" },
    };
    for (const auto& step : steps)
    {
        download.progress = step.progress;
        view.updateStatusBar();
        EXPECT_TRUE(bar.isVisible()) << step.text;
        EXPECT_FLOAT_EQ(bar.progress, step.shown) << step.text;
        EXPECT_EQ(bar.getText(), step.text);
    }
    // The last tenth of the view under the description (B = 274), across the inner width.
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(25, 271, 450, 27));
    EXPECT_LE(view.getDescriptionLabel().getBottom(), bar.getY());

    download.progress = 0.5f;
    view.updateStatusBar();
    const juce::Image image = snapshot(view, "downloading");
    const juce::Rectangle<float> place = bar.getBounds().toFloat();
    // Filled from the left up to half way; in the text's margins, away from its letters.
    EXPECT_TRUE(pixelNear(image, { place.getX() + 0.1f * place.getWidth(), place.getCentreY() }, Krelix::blue, 3));
    EXPECT_TRUE(pixelNear(image, { place.getX() + 0.9f * place.getWidth(), place.getCentreY() }, Krelix::background, 3));

    download.running = false;
    view.updateStatusBar();
    EXPECT_FALSE(bar.isVisible()) << "done";
}

using PresetPackInfoViewDrawing = EditorScaleTest;

// Runs at scales 0.5, 1 and 1.2. The view sits 10 px inside a sheet 20 px larger, so `at` shifts
// each child's bounds by 10 into the snapshot's coordinates.
TEST_P(PresetPackInfoViewDrawing, ThePackViewAtEachScale)
{
    Pack pack("BANK A", 4, "https://krelix.example/packs/bank-a", true);
    PresetPackInfoView view;
    Sheet browser(size(406) + 20, size(437) + 20);
    browser.place(view, { 10, 10, size(406), size(437) });
    view.fillPackInfo(&pack.folder);
    const juce::Image image = snapshot(browser, scaleName(scale()));

    const auto at = [&](juce::Component& child) { return child.getBounds().translated(10, 10); };
    EXPECT_TRUE(pixelNear(image, at(view.getPackImage()).getCentre().toFloat(), Krelix::orange));
    // The web button lies over the picture's corner, in the background, with the blue arrow.
    const juce::Rectangle<int> web = at(view.getWebButton());
    // Sampled 30% down the button, where the button's 90% background lies over the orange picture.
    EXPECT_TRUE(pixelNear(image, web.getPosition().toFloat() + juce::Point<float>(0.5f * web.getWidth(), 0.3f * web.getHeight()),
                          Krelix::orange.overlaidWith(Krelix::background.withAlpha(0.9f)), 3));
    EXPECT_FALSE(inkOf(image, at(view.getNameLabel()), juce::Colours::white, Krelix::background).isEmpty());
    EXPECT_FALSE(inkOf(image, at(view.getPresetCountLabel()), Krelix::blue, Krelix::background).isEmpty());
    EXPECT_FALSE(inkOf(image, at(view.getDescriptionLabel()), juce::Colours::white, Krelix::background).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scales, PresetPackInfoViewDrawing, ::testing::Values(0.5f, 1.0f, 1.2f));
