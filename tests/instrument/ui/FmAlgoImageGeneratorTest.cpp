/*
 * Checks the FM routing pictures against a hand-written table of expected layouts. The first test
 * compares layout()'s grid positions, feedback flags, colours and centres with the table. The
 * other two read pixels of the 200×200 images from createImages, using boxCentre to turn grid
 * units into pixels and hasInk to find the number drawn in the bottom band. The fixture builds the
 * images once per test, and snapshotSheet saves them side by side so people can look at them.
 */
#include "instrument/ui/FmAlgoImageGenerator.h"
#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <vector>

namespace
{
// The routings' pictures as their documentation lays them out: grid positions of operators 1 to 4
// (x to the right, y upwards), their centre, and the operator (1-based) that feeds back.
struct Layout
{
    // Grid units, one per box step. boxCentre turns them into pixels.
    juce::Point<float> operators[4];
    // In every entry this is the mean of the four positions. For algorithm 3: x = (0 − 0.5 − 0.5 +
    // 0.5) / 4 = −0.125 and y = (0 + 1 + 2 + 1) / 4 = 1.
    juce::Point<float> centre;
    int feedback;
};

// One entry per routing, in the order of FmAlgorithm::table(). The first test asserts that both
// have the same length before it indexes this array by algorithm.
const Layout layouts[] = {
    { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }, { 0, 1.5f }, 4 },
    { { { 0, 0 }, { 0, 1 }, { -0.5f, 2 }, { 0.5f, 2 } }, { 0, 1.25f }, 4 },
    { { { 0, 0 }, { -0.5f, 1 }, { -0.5f, 2 }, { 0.5f, 1 } }, { -0.125f, 1 }, 3 },
    { { { 0, 0 }, { -0.5f, 1 }, { 0.5f, 1 }, { 0, 2 } }, { 0, 1 }, 4 },
    { { { 0, 0 }, { 1, 0 }, { 0.5f, 1 }, { 0.5f, 2 } }, { 0.5f, 0.75f }, 4 },
    { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 2 } }, { 0.75f, 0.75f }, 4 },
    { { { 0, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } }, { 0, 0.75f }, 4 },
    { { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } }, { 0.5f, 0.5f }, 4 },
    { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 1 } }, { 1, 0.25f }, 4 },
    { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 } }, { 1.25f, 0.25f }, 4 },
    { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }, { 1.5f, 0 }, 4 },
};

// The colour depends only on the operator's index, so it is the same in every routing.
const juce::Colour operatorColours[] = { Krelix::orange, Krelix::green, Krelix::blue, Krelix::red };
const juce::Colour transparent = juce::Colours::transparentBlack;

// A box's centre in the picture: 32 pixels a grid unit, y upwards, the centre at (100, 83.33).
juce::Point<float> boxCentre(const Layout& layout, int op)
{
    // For algorithm 1, operator 1 sits at (0, 0) and the centre is (0, 1.5). That gives x = 0·32 +
    // 100 = 100 and y = −1.5·−32 + 83.33 = 131.33. Image y grows downward, so the bottom carrier
    // lands below the middle.
    return { (layout.operators[op].x - layout.centre.x) * 32 + 100,
             (layout.operators[op].y - layout.centre.y) * -32 + 83.333336f };
}

// Returns true at the first pixel in the half-open area that is more than half opaque (alpha above
// 128). An empty area gives false.
bool hasInk(const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 128)
                return true;
    return false;
}

class FmAlgorithmPictures : public GuiTest
{
protected:
    // The whole set side by side, for people to look at.
    void snapshotSheet()
    {
        // Sheet keeps a reference to images, so it is only valid inside this call, while the
        // fixture still exists.
        struct Sheet : juce::Component
        {
            explicit Sheet(const std::vector<juce::Image>& images) : images(images) {}
            void paint(juce::Graphics& g) override
            {
                g.fillAll(Krelix::background);
                for (size_t i = 0; i < images.size(); ++i)
                    g.drawImageAt(images[i], 200 * (int) i, 0);
            }
            const std::vector<juce::Image>& images;
        } sheet(images);
        // One 200-pixel column per picture. With eleven pictures the sheet is 2200 wide.
        sheet.setSize(200 * (int) images.size(), 200);
        snapshot(sheet, "all");
    }

    // Built from the routing table when the fixture is constructed, so each test gets its own
    // images in table order.
    const std::vector<juce::Image> images = FmAlgoImageGenerator::createImages(FmAlgorithm::table());
};
} // namespace

TEST_F(FmAlgorithmPictures, LaysEachRoutingOutWithCarriersBelowAndModulatorsAboveTheirTargets)
{
    const std::vector<FmAlgorithm>& table = FmAlgorithm::table();
    ASSERT_EQ(table.size(), std::size(layouts));
    for (size_t a = 0; a < table.size(); ++a)
    {
        // Positions and centres are compared with ==, so they must match the table exactly. The
        // halves, quarters and eighths used here are exact in float.
        const FmAlgoImageGenerator::FmAlgorithmUI placed = FmAlgoImageGenerator::layout(table[a], a);
        ASSERT_EQ(placed.operators.size(), 4u);
        for (int op = 0; op < 4; ++op)
        {
            EXPECT_EQ(placed.operators[(size_t) op].position, layouts[a].operators[op])
                << "algorithm " << a + 1 << " operator " << op + 1;
            // feedback is 1-based and op is 0-based, hence op + 1.
            EXPECT_EQ(placed.operators[(size_t) op].hasFeedback, op + 1 == layouts[a].feedback)
                << "algorithm " << a + 1 << " operator " << op + 1;
            EXPECT_EQ(placed.operators[(size_t) op].colour, operatorColours[op]);
        }
        EXPECT_EQ(placed.centre, layouts[a].centre) << "algorithm " << a + 1;
    }
}

TEST_F(FmAlgorithmPictures, DrawsColouredBoxesFeedbackLoopsOutputStubsAndTheNumberOnATransparentPicture)
{
    // Checked first, because the loop indexes layouts by image index.
    ASSERT_EQ(images.size(), 11u);
    snapshotSheet();
    for (size_t a = 0; a < images.size(); ++a)
    {
        SCOPED_TRACE("algorithm " + std::to_string(a + 1));
        const juce::Image& image = images[a];
        EXPECT_EQ(image.getWidth(), 200);
        EXPECT_EQ(image.getHeight(), 200);
        EXPECT_EQ(image.getFormat(), juce::Image::ARGB);
        // The corners of the upper 150 rows must stay clear. The rows below them hold the number.
        for (const juce::Point<float> corner : { juce::Point<float>(0, 0), { 199, 0 }, { 0, 149 }, { 199, 149 } })
            EXPECT_TRUE(pixelNear(image, corner, transparent)) << corner.toString();

        const Layout& layout = layouts[a];
        for (int op = 0; op < 4; ++op)
        {
            const juce::Point<float> p = boxCentre(layout, op);
            EXPECT_TRUE(pixelNear(image, p, operatorColours[op])) << "operator " << op + 1;
            // The loop's right side, halfway up, on the feedback operator only.
            const juce::Point<float> loop = p + juce::Point<float>(16, -8);
            // 16 px is half a grid unit to the right, and −8 is upward in image coordinates. The
            // pixel must be white only for the operator whose 1-based index equals feedback.
            EXPECT_TRUE(pixelNear(image, loop, op + 1 == layout.feedback ? juce::Colours::white : transparent))
                << "operator " << op + 1;
            // The output stub under every carrier.
            if (layout.operators[op].y == 0)
            {
                // A carrier has grid y 0, and its stub lies 14 px below its box centre.
                EXPECT_TRUE(pixelNear(image, p + juce::Point<float>(0, 14), juce::Colours::white))
                    << "operator " << op + 1;
            }
        }
        // Some ink must appear in the bottom 50 rows, where the routing number is drawn.
        EXPECT_TRUE(hasInk(image, { 0, 150, 200, 50 }));
    }
}

TEST_F(FmAlgorithmPictures, LinksEachModulatorToItsTargetAndNothingElse)
{
    // Algorithm 1: a chain, each link halfway between two boxes.
    for (int op = 0; op < 3; ++op)
    {
        // Samples the midpoint of neighbouring boxes in the chain. Operators 1 and 2 sit at y
        // 131.33 and 99.33, so their link is sampled at y 115.33.
        const juce::Point<float> middle = (boxCentre(layouts[0], op) + boxCentre(layouts[0], op + 1)) / 2.0f;
        EXPECT_TRUE(pixelNear(images[0], middle, juce::Colours::white)) << "link " << op + 1;
    }
    // Algorithm 7: operators 2 to 4 each linked down to operator 1; operator 2 has no stub.
    for (int op = 1; op < 4; ++op)
    {
        // Algorithm 7 puts operator 1 at (0, 0) and operators 2 to 4 at grid y 1, so each midpoint
        // lies on a link down to operator 1.
        const juce::Point<float> middle = (boxCentre(layouts[6], 0) + boxCentre(layouts[6], op)) / 2.0f;
        EXPECT_TRUE(pixelNear(images[6], middle, juce::Colours::white)) << "operator " << op + 1;
    }
    // Operator 2 sits at grid y 1, so the spot where a carrier's stub would be must stay
    // transparent.
    EXPECT_TRUE(pixelNear(images[6], boxCentre(layouts[6], 1) + juce::Point<float>(0, 14), transparent));
    // Algorithm 11: four carriers in a row, no link between them.
    for (int op = 0; op < 3; ++op)
    {
        // All four operators share y 0 and are one unit apart, so each midpoint falls in the gap
        // between two boxes.
        const juce::Point<float> middle = (boxCentre(layouts[10], op) + boxCentre(layouts[10], op + 1)) / 2.0f;
        EXPECT_TRUE(pixelNear(images[10], middle, transparent)) << "between " << op + 1 << " and " << op + 2;
    }
    // "11" on one line: both ones in the bottom band, left and right of the middle.
    EXPECT_TRUE(hasInk(images[10], { 60, 150, 38, 50 }));
    // The two bands lie on either side of x 100 with a 4-pixel gap between them. The 0–60 band
    // must stay empty, so the number is centred rather than left-aligned.
    EXPECT_TRUE(hasInk(images[10], { 102, 150, 38, 50 }));
    EXPECT_FALSE(hasInk(images[10], { 0, 150, 60, 50 }));
}
