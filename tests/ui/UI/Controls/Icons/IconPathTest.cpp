#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Controls/Icons/DicePath.h"
#include "ui/UI/Controls/Icons/PresetPackPath.h"
#include "ui/UI/Controls/Icons/StarPath.h"
#include "ui/UI/Controls/Icons/UndoPath.h"
#include "ui/UI/Controls/Icons/WebUrlPath.h"

#include <memory>
#include <vector>

namespace
{
std::vector<juce::Point<float>> subPathStarts(const juce::Path& path)
{
    std::vector<juce::Point<float>> starts;
    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            starts.emplace_back(it.x1, it.y1);
    return starts;
}

void expectNear(juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    // Arcs are flattened into short lines.
    const float tolerance = 0.05f;
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR(actual.getRight(), expected.getRight(), tolerance);
    EXPECT_NEAR(actual.getBottom(), expected.getBottom(), tolerance);
}
} // namespace

TEST(IconPath, ShapesFillTheirBoxWhateverTheOrigin)
{
    UndoPath undo;
    DicePath dice;
    WebUrlPath webUrl;
    StarPath star;
    PresetPackPath pack;
    // Each shape in a square box and in a narrow one, so that a width is never taken for a height.
    const struct
    {
        const char* name;
        IconPath& icon;
        float w, h;
        juce::Rectangle<float> bounds;
    } cases[] = {
        // From the arrow head's tip to the arc's right side, from the head's top to the arc's bottom.
        { "undo", undo, 100, 100, { 30, 24, 40, 46 } },
        { "undo, narrow", undo, 60, 100, { 10, 24, 40, 46 } },
        { "dice", dice, 100, 100, { 18, 18, 64, 64 } },
        { "dice, narrow", dice, 60, 100, { -2, 18, 64, 64 } },
        { "web link", webUrl, 100, 100, { 15, 15, 70, 70 } },
        { "web link, narrow", webUrl, 60, 100, { 9, 15, 42, 70 } },
        // Centred on (h/2, h/2) in both boxes: the points at 0.35 h, the first straight up.
        { "star", star, 100, 100, { 50 - 33.287f, 15, 2 * 33.287f, 35 + 28.316f } },
        { "star, narrow", star, 60, 100, { 50 - 33.287f, 15, 2 * 33.287f, 35 + 28.316f } },
        { "pack", pack, 100, 100, { 18, 25, 64, 50 } },
        { "pack, narrow", pack, 60, 100, { 10.8f, 25, 38.4f, 50 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectNear(c.icon.path(7, 9, c.w, c.h).getBounds(), c.bounds);
    }
}

TEST(IconPath, TheDieShowsFiveAndThePackItsTabOnTheLeft)
{
    // A 20 x 20 die: a 12.8 square from 3.6, pips 3.2 from the centre.
    DicePath dice;
    const juce::Path die = dice.path(0, 0, 20, 20);
    expectNear(die.getBounds(), { 3.6f, 3.6f, 12.8f, 12.8f });
    const std::vector<juce::Point<float>> starts = subPathStarts(die);
    ASSERT_EQ(starts.size(), 6u);
    const juce::Point<float> pips[] = { { 10, 10 }, { 6.8f, 6.8f }, { 13.2f, 6.8f }, { 6.8f, 13.2f }, { 13.2f, 13.2f } };
    for (size_t i = 0; i < std::size(pips); ++i)
        EXPECT_LT(starts[i + 1].getDistanceFrom(pips[i]), 1e-4f) << i;

    PresetPackPath pack;
    const juce::Path folder = pack.path(0, 0, 100, 100);
    EXPECT_TRUE(folder.contains(30, 29));
    EXPECT_FALSE(folder.contains(70, 29));
    EXPECT_TRUE(folder.contains(70, 35));
}

using IconPathDrawing = GuiTest;

TEST_F(IconPathDrawing, StrokedIconsAsTheHeaderAndBrowserDrawThem)
{
    std::vector<std::unique_ptr<IconPath>> icons;
    icons.push_back(std::make_unique<UndoPath>());
    icons.push_back(std::make_unique<DicePath>());
    icons.push_back(std::make_unique<WebUrlPath>());
    icons.push_back(std::make_unique<StarPath>());
    icons.push_back(std::make_unique<PresetPackPath>());

    struct Strip : public juce::Component
    {
        explicit Strip(std::vector<std::unique_ptr<IconPath>>& iconList) : icons(iconList) {}
        void paint(juce::Graphics& g) override
        {
            g.fillAll(Krelix::background);
            g.setColour(juce::Colours::white);
            for (size_t i = 0; i < icons.size(); ++i)
                g.strokePath(icons[i]->path(0, 0, 60, 60), juce::PathStrokeType(2.0f),
                             juce::AffineTransform::translation(60.0f * (float) i, 0.0f));
        }
        std::vector<std::unique_ptr<IconPath>>& icons;
    } strip(icons);
    strip.setSize(300, 60);
    const juce::Image image = snapshot(strip, "icons");

    // The die's left side, the link box's floor, the star's nearly level right shoulder (from its
    // inner point at 36 degrees to its outer one at 72), the folder's floor.
    EXPECT_TRUE(pixelNear(image, { 60 + 0.18f * 60, 30 }, juce::Colours::white, 4));
    EXPECT_TRUE(pixelNear(image, { 120 + 30, 0.85f * 60 }, juce::Colours::white, 4));
    EXPECT_TRUE(pixelNear(image, { 180 + 42.6f, 23.1f }, juce::Colours::white, 8));
    EXPECT_TRUE(pixelNear(image, { 240 + 30, 0.75f * 60 }, juce::Colours::white, 4));
    EXPECT_TRUE(pixelNear(image, { 30, 30 }, Krelix::background));
}
