/*
 * Checks a granular display that draws each grain as a stroke running into a perspective floor.
 * GrainsComponent's static helpers project a point in space onto the view, turn a grain into a
 * two-point segment and give its stroke width. The tests trace these numbers first and then
 * confirm them in snapshots. The fixture hands grains over as the engine does, a count plus
 * pointers to ten floats each, and the view copies them into GranulizerGrain records, replacing
 * the previous set on each call. The background caches its floor grid per size, and the container
 * lays out its background and grains views and reports a right-click.
 */
#include "support/AllocationCounter.h"
#include "support/DisplayFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Granulizer/GranulizerViewContainer.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Id = DisplayParameterList;

// Ten floats as the engine hands them over.
struct GrainValues
{
    // The defaults describe one visible grain: full amplitude, half way through a life of length
    // 20000, colour index 3 (blue), shape 1 and not reversed. At position 0 it starts at the
    // view's right edge, 0.45 of the height down.
    float position = 0.0f, length = 20000.0f, horizontal = 1.0f, colour = 3.0f, vertical = 0.5f, amplitude = 1.0f,
          progress = 0.5f, reversed = 0.0f, shape = 1.0f, spare = 0.0f;

    // The array's order is the order the view reads, and each entry maps onto one stored field, as
    // the replacement test checks.
    std::array<float, 10> floats() const
    {
        return { position, length, horizontal, colour, vertical, amplitude, progress, reversed, shape, spare };
    }
};

// A view whose grains fill it, 400 x 300: no title, no margins.
class GranulizerViewContainerTest : public DisplayControlTest
{
protected:
    std::unique_ptr<GranulizerViewContainer> makeBare()
    {
        auto view = std::make_unique<GranulizerViewContainer>(parameter<ParameterUI>(Id::Grains), "");
        view->setDisplayTitle(false);
        view->setUseMargins(false, false);
        view->attach(tree());
        view->setSize(400, 300);
        return view;
    }

    // Hands the view these grains, as the engine's owner would.
    void setGrains(GranulizerViewContainer& view, const std::vector<GrainValues>& grains)
    {
        // Storage and pointers are members, so the arrays outlive this call. The pointers are
        // gathered only once storage is complete, because push_back may move earlier arrays and
        // leave pointers taken before it dangling.
        storage.clear();
        for (const GrainValues& g : grains)
            storage.push_back(g.floats());
        pointers.clear();
        for (auto& s : storage)
            pointers.push_back(s.data());
        view.setGrains((int) pointers.size(), pointers.data());
    }

    // The share of a thin stroke's colour summed across the pixels a line crosses at a point.
    static float inkAcross(const juce::Image& image, juce::Point<int> at, bool vertical, juce::Colour colour)
    {
        // A thin line falling between pixels spreads its colour over both of them. Summing
        // coverage over five pixels across the line therefore gives about its width, 0.5, wherever
        // it lies.
        float ink = 0.0f;
        for (int d = -2; d <= 2; ++d)
        {
            const juce::Colour pixel = vertical ? image.getPixelAt(at.x + d, at.y) : image.getPixelAt(at.x, at.y + d);
            ink += coverageOf(pixel, colour, Krelix::background, 4).value_or(0.0f);
        }
        return ink;
    }

    std::vector<std::array<float, 10>> storage;
    std::vector<float*> pointers;
    const juce::Colour grid = Krelix::blue.darker(0.4f);
};
} // namespace

TEST_F(GranulizerViewContainerTest, ProjectsSpaceOntoTheViewFromTheEye)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The cases fit screen = centre + (x / z * w / 2, -y / z * h / 2). For (0.1, 0.01, 1.1) in 400
    // x 300, that gives 200 + 200 * 0.0909 = 218.18 and 150 - 150 * 0.00909 = 148.64.
    const struct
    {
        float x, y, z;
        juce::Point<float> screen;
    } cases[] = {
        { 0.1f, 0.01f, 0.1f, { 400.0f, 135.0f } },
        { 0.1f, 0.01f, 1.1f, { 218.1818f, 148.6364f } },
        { 0.0f, 0.0f, 7.0f, { 200.0f, 150.0f } }, // the horizon, half way up
        { -0.1f, -0.1f, 0.1f, { 0.0f, 300.0f } },
        { 0.0f, 0.0f, 0.0f, { -1.0f, -1.0f } },
        { 0.0f, 0.0f, nan, { -1.0f, -1.0f } },
        { inf, 0.0f, 1.0f, { -1.0f, -1.0f } },
        { 1.0f, 0.0f, 1e-45f, { -1.0f, -1.0f } }, // beyond any finite place
    };
    // Any point with no finite place returns (-1, -1). This covers depth 0, a NaN depth, an
    // infinite coordinate, and a depth so small that x / z overflows.
    for (const auto& c : cases)
    {
        const float point[] = { c.x, c.y, c.z };
        const juce::Point<float> screen = GrainsComponent::spaceToScreen(400.0f, 300.0f, point);
        EXPECT_NEAR(screen.x, c.screen.x, 1e-3f) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_NEAR(screen.y, c.screen.y, 1e-3f) << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST_F(GranulizerViewContainerTest, AGrainRunsIntoTheDepthFromItsPlaceAsItProgresses)
{
    const struct
    {
        const char* name;
        GrainValues grain;
        juce::Point<float> from, to;
    } cases[] = {
        // Position 0 at the right edge, 0.45 of the height down; length 20000 half way through its
        // life reaches depth 1.1.
        { "into the depth", {}, { 400.0f, 135.0f }, { 218.1818f, 148.6364f } },
        // Reversed, it runs toward the viewer, past the eye to depth -0.9.
        { "reversed", { 0, 20000, 1, 3, 0.5f, 1, 0.5f, 1 }, { 400.0f, 135.0f }, { 177.7778f, 151.6667f } },
        // Reaching the eye's depth, the far end has no place.
        { "to the eye", { 0, 1000, 1, 3, 0.5f, 1, 1.0f, 1 }, { 400.0f, 135.0f }, { -1.0f, -1.0f } },
    };
    for (const auto& c : cases)
    {
        // The grain is built straight from the ten floats. segmentOf returns its near and far ends
        // as a two-point path in a 400 x 300 view.
        GranulizerGrain grain(c.grain.floats().data());
        // Reversed, the far end sits at depth 0.1 - 1.0 = -0.9, behind the eye, so the projection
        // mirrors it: 200 + 200 * 0.1 / -0.9 = 177.78.
        const std::vector<juce::Point<float>> ends = pointsOf(GrainsComponent::segmentOf(grain, 400.0f, 300.0f));
        ASSERT_EQ(ends.size(), 2u) << c.name;
        EXPECT_NEAR(ends[0].x, c.from.x, 1e-3f) << c.name;
        EXPECT_NEAR(ends[0].y, c.from.y, 1e-3f) << c.name;
        EXPECT_NEAR(ends[1].x, c.to.x, 1e-3f) << c.name;
        EXPECT_NEAR(ends[1].y, c.to.y, 1e-3f) << c.name;
    }

    auto view = makeBare();
    setGrains(*view, { {} });
    const juce::Image image = snapshotOnBackground(*view, "one grain");
    // The probes lie on the segment from (400, 135) to (218.18, 148.64). At x = 309 it is half way
    // along, so y = 135 + 0.5 * 13.64 = 141.8; x = 230 is about 0.94 along, at y = 147.75.
    EXPECT_TRUE(pixelNear(image, { 309.0f, 141.8f }, Krelix::blue));
    EXPECT_TRUE(pixelNear(image, { 230.0f, 147.8f }, Krelix::blue));
    EXPECT_TRUE(pixelNear(image, { 309.0f, 170.0f }, Krelix::background));
    EXPECT_TRUE(pixelNear(image, { 200.0f, 148.0f }, Krelix::background)); // beyond the far end
}

TEST_F(GranulizerViewContainerTest, AGrainSwellsAndFadesWithItsEnvelope)
{
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    // Widths are in line widths, 6 at full amplitude outside the ramps. A life of 20000 ramps over
    // 1/22 of it, so progress 1/44 is half way up and gives 3. Length 500 ramps over 1/12, shape 0
    // over half the life, and amplitude 0.5 halves the width.
    const struct
    {
        const char* name;
        float length, shape, progress, amplitude;
        float width; // in line widths
    } cases[] = {
        { "born", 20000, 1, 0.0f, 1, 0 },
        { "gone", 20000, 1, 1.0f, 1, 0 },
        { "in full", 20000, 1, 0.5f, 1, 6 },
        { "half way up a ramp of 1/22", 20000, 1, 1.0f / 44.0f, 1, 3 },
        { "half way down it", 2000, 1, 1.0f - 1.0f / 44.0f, 1, 3 },
        { "at the end of the ramp", 20000, 1, 1.0f / 22.0f, 1, 6 },
        { "a short grain's longer ramp of 1/12", 500, 1, 1.0f / 24.0f, 1, 3 },
        { "no shape: ramps of half its life", 20000, 0, 0.25f, 1, 3 },
        { "half the amplitude", 20000, 1, 0.5f, 0.5f, 3 },
    };
    for (const auto& c : cases)
    {
        GrainValues values;
        values.length = c.length;
        values.shape = c.shape;
        values.progress = c.progress;
        values.amplitude = c.amplitude;
        EXPECT_NEAR(GrainsComponent::strokeWidthOf(GranulizerGrain(values.floats().data())), c.width * lineWidth, 1e-4f)
            << c.name;
    }

    // Born or gone: nothing drawn.
    auto view = makeBare();
    // At progress 0 and 1 the width is 0, so the probe just inside the right edge, on the grain's
    // start, must stay background.
    for (float progress : { 0.0f, 1.0f })
    {
        GrainValues grain;
        grain.progress = progress;
        setGrains(*view, { grain });
        const juce::Image image = snapshotOnBackground(*view, "progress " + juce::String(progress));
        EXPECT_TRUE(pixelNear(image, { 396.0f, 135.0f }, Krelix::background)) << progress;
    }
}

TEST_F(GranulizerViewContainerTest, EachGrainTakesOneOfFourColoursFadingWithDepth)
{
    auto view = makeBare();
    // The whole part of the colour picks red, green, yellow or blue, and indices outside 0 to 3
    // draw nothing. Depth fades the stroke: half alpha at position 50000, nothing at 100000, and
    // full strength below 0.
    const struct
    {
        float colour, position;
        juce::Colour shown; // at the grain's place
    } cases[] = {
        { 0, 0, Krelix::red },
        { 1, 0, Krelix::green },
        { 2, 0, Krelix::yellow },
        { 3, 0, Krelix::blue },
        { 3.9f, 0, Krelix::blue }, // the index is the whole part
        { 4, 0, Krelix::background }, // no such colour: not drawn
        { -1, 0, Krelix::background },
        { 0, 50000, onBackground(Krelix::red.withAlpha(0.5f)) },
        { 0, 100000, Krelix::background },
        { 0, -500, Krelix::red }, // nearer than the nearest depth: full strength
    };
    for (const auto& c : cases)
    {
        GrainValues grain;
        grain.colour = c.colour;
        grain.position = c.position;
        grain.horizontal = 0.25f;
        grain.vertical = 0.45f; // on the horizon
        setGrains(*view, { grain });
        // The probe is the near end computed from the grain as the view stored it, so the check
        // follows the view's own copy.
        const GranulizerGrain stored = view->getGrainsView().getGrains()[0];
        const juce::Point<float> near = pointsOf(GrainsComponent::segmentOf(stored, 400.0f, 300.0f))[0];
        const juce::Image image =
            snapshotOnBackground(*view, "colour " + juce::String(c.colour) + " at " + juce::String(c.position));
        EXPECT_TRUE(pixelNear(image, near, c.shown)) << c.colour << " at " << c.position;
    }
}

TEST_F(GranulizerViewContainerTest, TheGrainsHandedOverReplaceTheLastOnes)
{
    auto view = makeBare();
    const GrainsComponent& grains = view->getGrainsView();
    std::array<float, 10> first = GrainValues {}.floats();
    std::array<float, 10> second = GrainValues { 100, 500, -1, 1, 0, 1, 0.5f, 0, 1, 7 }.floats();
    // The middle null pointer checks that empty entries are skipped rather than read.
    float* list[] = { first.data(), nullptr, second.data() };

    view->setGrains(3, list);
    ASSERT_EQ(grains.getGrains().size(), 2u); // the null entry adds none
    // The second stored grain comes from the third pointer, since the null one added nothing. Each
    // field matches its place in the array, with reversed 0 read as false and colour 1 as index 1.
    const GranulizerGrain& g = grains.getGrains()[1];
    EXPECT_EQ(g.position, 100.0f);
    EXPECT_EQ(g.length, 500.0f);
    EXPECT_EQ(g.horizontalPlace, -1.0f);
    EXPECT_EQ(g.colourIndex, 1);
    EXPECT_EQ(g.verticalPlace, 0.0f);
    EXPECT_EQ(g.amplitude, 1.0f);
    EXPECT_EQ(g.progress, 0.5f);
    EXPECT_FALSE(g.reversed);
    EXPECT_EQ(g.envelopeShape, 1.0f);
    EXPECT_EQ(g.spare, 7.0f);

    {
        // A steady number of grains allocates nothing.
        AllocationCounter counter;
        view->setGrains(3, list);
        EXPECT_EQ(counter.count(), 0u);
    }
    const juce::Image two = snapshotOnBackground(*view, "two grains");
    EXPECT_TRUE(pixelNear(two, { 309.0f, 141.8f }, Krelix::blue));

    const struct
    {
        const char* name;
        int count;
        float** grains;
    } empties[] = { { "none", 0, list }, { "a negative count", -2, list }, { "no list", 3, nullptr } };
    for (const auto& e : empties)
    {
        // Each empty case first restores two grains, so clearing is checked from a non-empty list.
        // A zero or negative count or a null list must leave no grains, and the default grain's
        // midpoint must show background again.
        view->setGrains(3, list);
        view->setGrains(e.count, e.grains);
        EXPECT_TRUE(grains.getGrains().empty()) << e.name;
        EXPECT_TRUE(pixelNear(snapshotOnBackground(*view, e.name), { 309.0f, 141.8f }, Krelix::background)) << e.name;
    }
}

TEST_F(GranulizerViewContainerTest, TheFloorGridIsBuiltOncePerSize)
{
    auto view = makeBare();
    GranulizerViewBackground& background = view->getBackground();
    // Repeated calls return the same object with unchanged bounds, so the path is kept while the
    // size stays the same.
    const juce::Rectangle<float> first = background.grid().getBounds();
    EXPECT_EQ(&background.grid(), &background.grid());
    EXPECT_EQ(background.grid().getBounds(), first);
    const juce::Image image = snapshotOnBackground(*view, "floor");
    // The middle line runs from the bottom to 0.643 of the height; the line across at depth 6 lies
    // at 5/6 of the height. Half a pixel wide, they spread over the pixels they cross.
    EXPECT_NEAR(inkAcross(image, { 200, 280 }, true, grid), 0.5f, 0.15f);
    // Rows 280 and 217 lie below the middle line's top at 0.643 * 300 = 192.9, and row 185 lies
    // above it. Row 250 is the cross line at 5/6 of 300.
    EXPECT_NEAR(inkAcross(image, { 200, 217 }, true, grid), 0.5f, 0.15f);
    EXPECT_LT(inkAcross(image, { 200, 185 }, true, grid), 0.1f);
    EXPECT_NEAR(inkAcross(image, { 50, 250 }, false, grid), 0.5f, 0.15f);

    // Halving the size yields the first grid scaled by 0.5, so a new size rebuilds the path in
    // proportion.
    view->setSize(200, 150);
    EXPECT_EQ(background.grid().getBounds(), first.transformedBy(juce::AffineTransform::scale(0.5f)));
}

TEST_F(GranulizerViewContainerTest, TheControlItselfDrawsNothingBindsNothingAndNeedsNoTick)
{
    auto view = std::make_unique<GranulizerViewContainer>(parameter<ParameterUI>(Id::Grains), "Grains");
    EXPECT_FALSE(view->updatesOnTimer);
    view->sideTicks = { true, true };
    view->delegate = &delegate;
    view->attach(tree());
    view->setSize(300, 200);
    const float h = CommonLookAndFeel::getHorizontalMargin();
    const float v = CommonLookAndFeel::getVerticalMargin();
    const float label = view->getLabelHeight();
    // The content box is the view minus a horizontal margin on each side, with the label plus a
    // vertical margin above and a vertical margin below. At 300 x 200 both the background and the
    // grains view must take exactly this box.
    const juce::Rectangle<int> content((int) h, (int) (v + label), (int) (300.0f - 2.0f * h),
                                       (int) (200.0f - label - 2.0f * v));
    EXPECT_EQ(view->getBackground().getBounds(), content);
    EXPECT_EQ(view->getGrainsView().getBounds(), content);
    // The grains view is not opaque, so the background's grid drawn beneath it can show through.
    EXPECT_FALSE(view->getGrainsView().isOpaque());

    // No side ticks: the margin beside the middle stays empty.
    const juce::Image image = snapshotOnBackground(*view, "bare");
    // Side ticks are switched on, yet the pixel beside the middle of the content stays background,
    // so this control draws none.
    EXPECT_TRUE(pixelNear(image, { 0.5f, ((float) view->getHeight() - label) / 2.0f + label }, Krelix::background));

    TestWindow window(*view);
    // A right-click must reach the delegate as exactly one report naming GRAINS, with a null
    // second entry.
    window.click({ 150, 100 }, TestWindow::right());
    expectOneReport({ { "GRAINS", nullptr } });
}

TEST_F(GranulizerViewContainerTest, DrawsAtEachScale)
{
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        GranulizerViewContainer view(parameter<ParameterUI>(Id::Grains), "Granulizer");
        view.attach(tree());
        view.setSize((int) (300 * scale), (int) (240 * scale));
        // near keeps the defaults, while middle and far sit deeper, at positions 20000 and 60000,
        // in other colours.
        GrainValues near, middle, far;
        middle = { 20000, 30000, -3, 0, 0.2f, 1, 0.5f, 0, 1 };
        far = { 60000, 30000, 5, 1, 1.0f, 1, 0.5f, 0, 1 };
        setGrains(view, { near, middle, far });
        const juce::Image image = snapshotOnBackground(view, "scale " + juce::String(scale));
        const juce::Rectangle<float> area = view.getGrainsView().getBounds().toFloat();
        const GranulizerGrain grain(near.floats().data());
        const std::vector<juce::Point<float>> ends = pointsOf(GrainsComponent::segmentOf(grain, area.getWidth(), area.getHeight()));
        // The near grain's segment is recomputed for the grains view's own size. Its midpoint,
        // offset by the view's position, must show blue.
        EXPECT_TRUE(pixelNear(image, area.getPosition() + (ends[0] + ends[1]) / 2.0f, Krelix::blue)) << scale;
        // The frame.
        EXPECT_TRUE(strokeAt(image, area.getPosition() + juce::Point<float>(area.getWidth() / 3.0f, 0.5f),
                             juce::Colours::white))
            << scale;
    }
}
