/*
 * Tests the about overlay's texts, its link opening, and its choice between an SVG logo and an
 * image. The tests also check its layout at a fixed size and its drawing at several editor scales.
 * `svgLogo` and `squareLogo` supply the two kinds of logo.
 */
#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/LookAndFeel/LookAndFeelProbes.h"
#include "ui/UI/Overlays/AboutOverlay.h"
#include "ui/UI/WebLinkOpener.h"

#include <memory>
#include <vector>

namespace
{
// A 100 × 100 SVG with one filled circle, used where a vector logo is required.
std::unique_ptr<juce::XmlElement> svgLogo()
{
    return juce::parseXML("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                          "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"#FFA600\"/></svg>");
}

juce::Image squareLogo()
{
    // A 64 × 64 ARGB image filled with one colour, used as the image logo.
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    juce::Graphics(image).fillAll(Krelix::green);
    return image;
}
} // namespace

using AboutOverlayTest = GuiTest;

TEST_F(AboutOverlayTest, ItNamesTheProductItsVersionAndTheMakersSite)
{
    AboutOverlay about(nullptr, squareLogo());
    EXPECT_EQ(about.getTitleLabel().getText(), "KRELIX Sprax");
    EXPECT_EQ(about.getVersionLabel().getText(), "Version 1.4.0");
    EXPECT_EQ(about.getLink().getButtonText(), "krelix.example");

    std::vector<juce::String> opened;
    // While the launcher is in scope, opening a link calls this recorder instead of the system, so
    // the click can be checked.
    const WebLinkOpener::ScopedLauncher recorder([&](const juce::URL& url) { opened.push_back(url.toString(true)); });
    click(about.getLink());
    EXPECT_EQ(opened, std::vector<juce::String> { "https://krelix.example" });
}

TEST_F(AboutOverlayTest, AnSvgLogoShowsThroughTheButtonAndOtherwiseTheImage)
{
    const auto svg = svgLogo();
    AboutOverlay withSvg(svg.get(), squareLogo());
    AboutOverlay withImage(nullptr, squareLogo());
    EXPECT_NE(dynamic_cast<juce::DrawableButton*>(&withSvg.getLogo()), nullptr);
    EXPECT_NE(dynamic_cast<juce::ImageComponent*>(&withImage.getLogo()), nullptr);
    for (AboutOverlay* about : { &withSvg, &withImage })
    {
        // Only the logo shown is in the top panel.
        EXPECT_EQ(about->getLogo().getParentComponent(), &about->getTopPanel());
        // Three children in the top panel means the logo kind that is not used is never added.
        EXPECT_EQ(about->getTopPanel().getNumChildComponents(), 3);
    }
}

TEST_F(AboutOverlayTest, TheLogoTitleAndVersionFillTheUpperHalfAndTheLinkTheFoot)
{
    AboutOverlay about(nullptr, squareLogo());
    about.setBounds(0, 0, 1400, 451);
    // The top panel takes 451 / 2 = 225 px, truncated, and the 81 px logo is centred at (1400 −
    // 81) / 2 = 659.
    EXPECT_EQ(about.getTopPanel().getBounds(), juce::Rectangle<int>(0, 0, 1400, 225));
    EXPECT_EQ(about.getLogo().getBounds(), juce::Rectangle<int>(659, 0, 81, 81));
    EXPECT_EQ(about.getTitleLabel().getBounds(), juce::Rectangle<int>(0, 81, 1400, 56));
    EXPECT_EQ(about.getVersionLabel().getBounds(), juce::Rectangle<int>(0, 129, 1400, 28));
    // The link starts 40 px above the overlay's bottom.
    EXPECT_EQ(about.getLink().getBounds(), juce::Rectangle<int>(0, 411, 1400, 50));
    EXPECT_NEAR(about.getTitleLabel().getFont().getHeight(), 44.6f, 0.1f);
    EXPECT_NEAR(about.getVersionLabel().getFont().getHeight(), 32.5f, 0.1f);
}

TEST_F(AboutOverlayTest, TheLinkTakesTheOverlaysLookAndTheLabelsKeepTheirOwnFonts)
{
    AboutOverlay about(nullptr, squareLogo());
    about.setBounds(0, 0, 1400, 451);
    // The link is drawn with the overlay's own look and feel; for each label, that look and feel
    // hands back the label's own font.
    EXPECT_EQ(&about.getLink().getLookAndFeel(), &about.getLinkLookAndFeel());
    // Drawn with the fonts they were given: bold 0.55 E and light 0.4 E, not the overlays' label
    // font (light at 0.8 of the label's height).
    for (juce::Label* label : { &about.getTitleLabel(), &about.getVersionLabel() })
        EXPECT_EQ(label->getLookAndFeel().getLabelFont(*label), label->getFont()) << label->getText();
}

using AboutOverlayDrawing = EditorScaleTest;

TEST_P(AboutOverlayDrawing, TheAboutBoxAtEachScale)
{
    const auto svg = svgLogo();
    // An empty image goes with the SVG, so the logo is drawn from the SVG.
    AboutOverlay about(svg.get(), {});
    Sheet editor(size(1400), size(590));
    const int top = size(57);
    editor.place(about, { 0, top, size(1400), size(451) });
    const juce::Image image = snapshot(editor, scaleName(scale()));

    // The panel colour is the background overlaid with itself at alpha 0.85, sampled near the left
    // edge.
    const juce::Colour panel = Krelix::background.overlaidWith(Krelix::background.withAlpha(0.85f));
    EXPECT_TRUE(pixelNear(image, { 3.0f, (float) top + size(300) }, panel));
    const juce::Rectangle<int> logo = about.getLogo().getBounds().translated(0, top);
    EXPECT_TRUE(pixelNear(image, logo.getCentre().toFloat(), Krelix::orange));
    const juce::Rectangle<int> title = about.getTitleLabel().getBounds().translated(0, top);
    EXPECT_FALSE(inkOf(image, title, juce::Colours::white, panel).isEmpty());
    const juce::Rectangle<int> version = about.getVersionLabel().getBounds().translated(0, top);
    // Trimming the top 8 px skips where the title's box overlaps the version's at scale 1: the
    // title ends at 137 and the version starts at 129.
    EXPECT_FALSE(inkOf(image, version.withTrimmedTop(8), Krelix::blue, panel).isEmpty());
    const juce::Rectangle<int> link = about.getLink().getBounds().translated(0, top);
    EXPECT_FALSE(inkOf(image, link, Krelix::blue, panel).isEmpty());
}

// Each drawing test runs at the scales 0.5, 1 and 1.2.
INSTANTIATE_TEST_SUITE_P(Scales, AboutOverlayDrawing, ::testing::Values(0.5f, 1.0f, 1.2f));
