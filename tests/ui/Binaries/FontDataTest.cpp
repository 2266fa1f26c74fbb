/*
 * Checks the binary resources compiled into the UI. Each resource is found by its symbol name with
 * the right pointer, size and original file name, and ends with a zero byte; lookups of unknown
 * names give null and a size of 0. The four font resources must load as one typeface family in
 * four styles. The two SVGs and the PNG are drawn through GuiTest's snapshot so that chosen pixels
 * can be checked against palette colours. SvgView draws an SVG stretched over its bounds, and maps
 * SVG coordinates to view pixels with that same placement.
 */
#include "support/GuiTest.h"
#include "ui/Binaries/FontData.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <gtest/gtest.h>

namespace
{
// One row per resource: the name to look up, the file name expected back, and the data and size it
// must return.
struct Resource
{
    const char* symbol;
    const char* filename;
    const char* data;
    int size;
};

// Symbol names drop the punctuation of file names, so "Oswald-Bold.ttf" is looked up as
// OswaldBold_ttf.
const Resource resources[] = {
    { "KRELIX_svg", "KRELIX.svg", FontData::KRELIX_svg, FontData::KRELIX_svgSize },
    { "USER_png", "USER.png", FontData::USER_png, FontData::USER_pngSize },
    { "OswaldBold_ttf", "Oswald-Bold.ttf", FontData::OswaldBold_ttf, FontData::OswaldBold_ttfSize },
    { "OswaldExtraLight_ttf", "Oswald-ExtraLight.ttf", FontData::OswaldExtraLight_ttf, FontData::OswaldExtraLight_ttfSize },
    { "OswaldLight_ttf", "Oswald-Light.ttf", FontData::OswaldLight_ttf, FontData::OswaldLight_ttfSize },
    { "OswaldRegular_ttf", "Oswald-Regular.ttf", FontData::OswaldRegular_ttf, FontData::OswaldRegular_ttfSize },
    { "HELP_svg", "HELP.svg", FontData::HELP_svg, FontData::HELP_svgSize },
};
} // namespace

TEST(FontData, FindsEachResourceByNameAndEndsItWithAZeroByte)
{
    for (const Resource& r : resources)
    {
        SCOPED_TRACE(r.symbol);
        // Starts at -1, so a lookup that never writes the size fails the check.
        int size = -1;
        EXPECT_EQ(FontData::getNamedResource(r.symbol, size), r.data);
        EXPECT_EQ(size, r.size);
        EXPECT_STREQ(FontData::getNamedResourceOriginalFilename(r.symbol), r.filename);
        ASSERT_GT(r.size, 0);
        // The byte just past the size must be zero so text resources can be read as C strings,
        // which SvgView relies on when it passes the SVG text without a length.
        EXPECT_EQ(r.data[r.size], '\0');
    }

    // An empty name, a file name in place of a symbol, and a near miss must all fail.
    for (const char* unknown : { "", "KRELIX.svg", "Oswald_ttf" })
    {
        int size = -1;
        EXPECT_EQ(FontData::getNamedResource(unknown, size), nullptr) << unknown;
        // A failed lookup must also set the size to 0.
        EXPECT_EQ(size, 0) << unknown;
        EXPECT_EQ(FontData::getNamedResourceOriginalFilename(unknown), nullptr) << unknown;
    }
}

TEST(FontData, HoldsOswaldInFourWeights)
{
    const struct
    {
        const char* data;
        int size;
        const char* style;
    } cases[] = {
        { FontData::OswaldExtraLight_ttf, FontData::OswaldExtraLight_ttfSize, "ExtraLight" },
        { FontData::OswaldLight_ttf, FontData::OswaldLight_ttfSize, "Light" },
        { FontData::OswaldRegular_ttf, FontData::OswaldRegular_ttfSize, "Regular" },
        { FontData::OswaldBold_ttf, FontData::OswaldBold_ttfSize, "Bold" },
    };
    for (const auto& c : cases)
    {
        // Each weight is loaded from memory, so the result does not depend on fonts installed on
        // the machine.
        const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(c.data, (size_t) c.size);
        EXPECT_EQ(typeface->getName(), "Oswald") << c.style;
        EXPECT_EQ(typeface->getStyle(), c.style);
    }
}

namespace
{
// An SVG resource stretched over the editor's background, as an image button shows it.
class SvgView : public juce::Component
{
public:
    // An SVG that fails to parse leaves drawable null. Both paint and toView use drawable, so
    // callers check parsed() first.
    SvgView(const char* svgText, int width, int height)
    {
        if (const std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::String::fromUTF8(svgText)))
            drawable = juce::Drawable::createFromSVG(*xml);
        setSize(width, height);
    }

    bool parsed() const { return drawable != nullptr; }

    // Where a point of the SVG's own coordinates lands in the view.
    juce::Point<float> toView(float x, float y) const
    {
        // Uses the same placement and bounds as paint, so a mapped point lands where that SVG
        // point is drawn.
        return juce::Point<float>(x, y).transformedBy(placement.getTransformToFit(
            drawable->getDrawableBounds(), getLocalBounds().toFloat()));
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(Krelix::background);
        drawable->drawWithin(g, getLocalBounds().toFloat(), placement, 1.0f);
    }

private:
    // stretchToFit scales each axis separately to fill the view, as an image button shows it.
    const juce::RectanglePlacement placement { juce::RectanglePlacement::stretchToFit };
    std::unique_ptr<juce::Drawable> drawable;
};
} // namespace

using FontDataImages = GuiTest;

TEST_F(FontDataImages, TheLogoIsAWordMarkInThePalettesWhite)
{
    SvgView view(FontData::KRELIX_svg, 140, 30);
    ASSERT_TRUE(view.parsed());
    const juce::Image image = snapshot(view, "KRELIX.svg");
    // The I's stem, and the gap between the L and the I.
    EXPECT_TRUE(pixelNear(image, view.toView(216, 30), Krelix::white));
    EXPECT_TRUE(pixelNear(image, view.toView(205, 30), Krelix::background));
}

TEST_F(FontDataImages, TheHelpIconIsAQuestionMarkInACircle)
{
    SvgView view(FontData::HELP_svg, 64, 64);
    ASSERT_TRUE(view.parsed());
    const juce::Image image = snapshot(view, "HELP.svg");
    // The ring at the top, the dot, and the empty inside of the ring beside the mark.
    EXPECT_TRUE(pixelNear(image, view.toView(50, 6), juce::Colours::white));
    EXPECT_TRUE(pixelNear(image, view.toView(50, 78), juce::Colours::white));
    EXPECT_TRUE(pixelNear(image, view.toView(20, 50), Krelix::background));
}

TEST_F(FontDataImages, TheUserFolderImageIsATransparentPng)
{
    const juce::Image image = juce::ImageFileFormat::loadFrom(FontData::USER_png, (size_t) FontData::USER_pngSize);
    ASSERT_TRUE(image.isValid());
    EXPECT_TRUE(image.hasAlphaChannel());
    // The top-left corner pixel must be fully transparent.
    EXPECT_TRUE(pixelNear(image, { 0, 0 }, juce::Colours::transparentBlack));

    // Only drawn through snapshot; no pixel of this view is checked.
    juce::ImageComponent view;
    view.setImage(image);
    view.setSize(image.getWidth(), image.getHeight());
    snapshot(view, "USER.png");
}
