/*
 * Tests the compressor view, which draws a transfer curve and a level band from five display
 * values and turns drags into threshold and ratio changes. Display values go into the fixture
 * through show and are picked up by the view only at a tick. Snapshots are then probed with
 * strokeAt and pixelNear in window coordinates. The bare view has no title and no margins, so its
 * 300 by 300 window coordinates match the view's. Dragging writes two parameters as a single undo
 * step, and right clicks report to the fixture's delegate.
 */
#include "support/DisplayFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Compressor/CompressorViewContainer.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using Id = DisplayParameterList;

class CompressorViewContainerTest : public DisplayControlTest
{
protected:
    // A view whose window fills it, 300 x 300: no title, no margins.
    std::unique_ptr<CompressorViewContainer> makeBare(Id::Id display = Id::CompressorDisplay)
    {
        auto view = std::make_unique<CompressorViewContainer>(parameter<ParameterUI>(display),
                                                              parameter(Id::CompressorThreshold),
                                                              parameter(Id::CompressorRatio), "");
        view->setDisplayTitle(false);
        // With margins and title off, the window fills the view, so the probe points below can be
        // fixed pixel positions.
        view->setUseMargins(false, false);
        view->delegate = &delegate;
        view->attach(tree());
        view->setMainColor(Krelix::orange);
        view->setSize(300, 300);
        return view;
    }

    // Threshold, slope, knee, level (dB + 100), makeup gain.
    void show(float t, float s, float k, float m, float g)
    {
        // The order here sets the meaning of each display value; the level arrives offset by 100
        // dB.
        setDisplayValues(Id::CompressorDisplay, { t, s, k, m, g });
    }

    // The band's expected colour is the 20 percent orange fill composited over the editor
    // background.
    const juce::Colour band = onBackground(Krelix::orange.withAlpha(0.2f));
};
} // namespace

TEST_F(CompressorViewContainerTest, WithoutFiveDisplayValuesTheCurveIsTheDiagonalWithNoBand)
{
    for (Id::Id display : { Id::NoDisplay, Id::ShortDisplay })
    {
        // ShortDisplay holds only two values, so even non-zero ones must be ignored, the same as
        // having no display at all.
        setDisplayValues(Id::ShortDisplay, { 100.0f, 100.0f });
        auto view = makeBare(display);
        tick(*view);
        for (size_t v = 0; v < CompressorWindow::valueCount; ++v)
            EXPECT_EQ(view->getWindow().getShown((CompressorWindow::Value) v), 0.0f) << display;
        EXPECT_EQ(view->getWindow().bandShare(), 0.0);
        const juce::Image image = snapshotOnBackground(*view, juce::String("display ") + juce::String(display));
        // The diagonal runs from the bottom left to the top right, y = 300 - x, so it passes
        // through (150, 150) and (75, 225).
        EXPECT_TRUE(strokeAt(image, { 150, 150 }, Krelix::orange)) << display;
        EXPECT_TRUE(strokeAt(image, { 75, 225 }, Krelix::orange)) << display;
        // No band is drawn: the bottom-left area keeps the background.
        EXPECT_TRUE(pixelNear(image, { 30, 280 }, Krelix::background)) << display;
    }
}

TEST_F(CompressorViewContainerTest, DrawsTheCurveFromThresholdSlopeKneeAndMakeupGain)
{
    const struct
    {
        const char* name;
        float t, s, k, g;
        std::vector<juce::Point<float>> onCurve;
    } cases[] = {
        // t = 0.5: the diagonal up to the middle, then half as steep.
        { "threshold -30, ratio 2", -30.0f, 0.5f, 0.0f, 0.0f, { { 75, 225 }, { 225, 112.5f }, { 298, 76 } } },
        // Flat above the threshold: a limiter.
        { "threshold -15, limiter", -15.0f, 0.0f, 0.0f, 0.0f, { { 150, 150 }, { 270, 75 } } },
        // 6 dB of makeup gain lifts everything by 6/60 of the height.
        { "makeup 6 dB", -30.0f, 0.5f, 0.0f, 6.0f, { { 75, 195 }, { 225, 82.5f } } },
        // A knee of 12 dB rounds the corner from 0.3 to 0.7 of the width: it passes below the
        // corner, through the middle of the quadratic.
        { "knee 12 dB", -30.0f, 0.5f, 12.0f, 0.0f, { { 60, 240 }, { 150, 157.5f }, { 240, 105 } } },
    };
    for (const auto& c : cases)
    {
        show(c.t, c.s, c.k, 0.0f, c.g);
        auto view = makeBare();
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, c.name);
        for (juce::Point<float> at : c.onCurve)
            EXPECT_TRUE(strokeAt(image, at, Krelix::orange)) << c.name << " at " << at.toString();
    }
}

TEST_F(CompressorViewContainerTest, TheLevelBandFillsTheWidthItsLevelReachesUnderTheCurve)
{
    const struct
    {
        float level; // dB + 100
        double share;
    } cases[] = { { 100.0f, 1.0 }, { 60.0f, 0.25 }, { 47.2f, 0.0 }, { 0.0f, 0.0 }, { 120.0f, 1.0 } };
    for (const auto& c : cases)
    {
        show(-30.0f, 0.5f, 0.0f, c.level, 0.0f);
        auto view = makeBare();
        tick(*view);
        const double share = view->getWindow().bandShare();
        // A share that should be empty only has to stay below 0.01, not reach exactly zero.
        if (c.share > 0.0)
            EXPECT_NEAR(share, c.share, 1e-9) << c.level;
        else
            EXPECT_LE(share, 0.01 + 1e-6) << c.level;
        const juce::Image image = snapshotOnBackground(*view, "level " + juce::String(c.level));
        // The band fills from the left, so (15, 290) is coloured whenever the share is above zero,
        // and (285, 290) only when it is full.
        EXPECT_TRUE(pixelNear(image, { 15, 290 }, c.share > 0.0 ? band : Krelix::background)) << c.level;
        EXPECT_TRUE(pixelNear(image, { 285, 290 }, c.share == 1.0 ? band : Krelix::background)) << c.level;
        // Above the curve the band is clipped away.
        EXPECT_TRUE(pixelNear(image, { 285, 30 }, Krelix::background)) << c.level;
    }
    // A quarter: the band ends at 75 pixels.
    show(-30.0f, 0.5f, 0.0f, 60.0f, 0.0f);
    auto view = makeBare();
    tick(*view);
    const juce::Image image = snapshotOnBackground(*view, "level quarter edge");
    // A share of 0.25 ends the band at 75 pixels, so it is probed just inside, at 73, and just
    // outside, at 77.
    EXPECT_TRUE(pixelNear(image, { 73, 290 }, band));
    EXPECT_TRUE(pixelNear(image, { 77, 290 }, Krelix::background));
}

TEST_F(CompressorViewContainerTest, RepaintsOnlyWhenADisplayValueChanges)
{
    auto view = makeBare();
    RepaintCounter repaints(*view);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float t, s, k, m, g;
        bool repaint;
    } steps[] = {
        { "as built", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false },
        { "threshold", -20.0f, 0.0f, 0.0f, 0.0f, 0.0f, true },
        { "unchanged", -20.0f, 0.0f, 0.0f, 0.0f, 0.0f, false },
        { "makeup gain", -20.0f, 0.0f, 0.0f, 0.0f, 3.0f, true },
        { "a knee that is not a number", -20.0f, 0.0f, nan, 0.0f, 3.0f, true },
        { "still not a number: never equal", -20.0f, 0.0f, nan, 0.0f, 3.0f, true },
    };
    for (const auto& s : steps)
    {
        show(s.t, s.s, s.k, s.m, s.g);
        const int before = repaints.count;
        tick(*view);
        EXPECT_EQ(repaints.count > before, s.repaint) << s.name;
    }
}

TEST_F(CompressorViewContainerTest, ValuesThatAreNotFiniteLeaveTheDiagonalAndFrameOnly)
{
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope suppresses both the curve above the threshold and the band, even with a
    // full level of 100.
    show(-30.0f, inf, 0.0f, 100.0f, 0.0f);
    auto view = makeBare();
    tick(*view);
    const juce::Image image = snapshotOnBackground(*view, "infinite slope");
    EXPECT_TRUE(pixelNear(image, { 225, 112.5f }, Krelix::background));
    EXPECT_TRUE(pixelNear(image, { 15, 290 }, Krelix::background)); // no band either
    // The frame's white stroke is probed at x 0.2, at the window's left edge.
    EXPECT_TRUE(strokeAt(image, { 0.2f, 150 }, juce::Colours::white));
}

TEST_F(CompressorViewContainerTest, ADiagonalDragMovesTheFirstParameterAndACrossDragTheSecondAsOneUndoStep)
{
    auto view = makeBare();
    TestWindow window(*view);
    const juce::Point<float> centre(150, 150);
    // The diagonal is 424.26 pixels: 75 pixels right and up are a quarter of the first range
    // (15 dB), 75 right and down half of the second (9.5).
    const struct
    {
        juce::Point<float> by;
        float threshold, ratio;
    } steps[] = {
        { { 75, -75 }, -5.0f, 4.0f },
        { { 75, 75 }, -20.0f, 13.5f },
        { { -75, -75 }, -20.0f, 1.0f },  // the second kept at the bottom of its range
        { { 300, -300 }, 0.0f, 4.0f },   // the first kept at the top of its range
        { { 0, 0 }, -20.0f, 4.0f },      // back where it began, never accumulated
        { { 37, 38 }, -20.1f, 8.75f },  // integer positions: dx - dy = -1, dx + dy = 75
    };
    // Every drag is measured from this one press, so each step replaces the last instead of adding
    // to it.
    window.press(centre);
    for (const auto& s : steps)
    {
        window.drag(centre + s.by);
        EXPECT_NEAR(processor->value("CompressorThreshold"), s.threshold, 0.02f) << s.by.toString();
        EXPECT_NEAR(processor->value("CompressorRatio"), s.ratio, 0.02f) << s.by.toString();
    }
    window.release();
    // A single undo restores both defaults and empties the history, so the whole drag is one undo
    // step for both parameters.
    processor->undo();
    EXPECT_EQ(processor->value("CompressorThreshold"), -20.0f);
    EXPECT_EQ(processor->value("CompressorRatio"), 4.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    // The right button moves nothing; it offers the display-only parameter, which the value
    // editor cannot open.
    window.dragFrom(centre, centre + juce::Point<float>(75, -75), TestWindow::right());
    EXPECT_EQ(processor->value("CompressorThreshold"), -20.0f);
    // The report names the display parameter in capitals, with no parameter for the value editor
    // to open.
    expectOneReport({ { "COMPRESSOR DISPLAY", nullptr } });
}

TEST_F(CompressorViewContainerTest, WithoutDragParametersAPressAndDragChangeNothing)
{
    // Without a threshold or ratio parameter, a drag has nothing to write, and both values stay at
    // their defaults of -20 and 4.
    auto view = std::make_unique<CompressorViewContainer>(parameter<ParameterUI>(Id::CompressorDisplay), nullptr,
                                                          nullptr, "COMP");
    view->attach(tree());
    view->setSize(300, 300);
    TestWindow window(*view);
    window.dragFrom({ 150, 150 }, { 250, 50 });
    EXPECT_EQ(processor->value("CompressorThreshold"), -20.0f);
    EXPECT_EQ(processor->value("CompressorRatio"), 4.0f);
}

TEST_F(CompressorViewContainerTest, TheWindowTakesTheContentAreaAtEachScale)
{
    show(-30.0f, 0.5f, 0.0f, 60.0f, 0.0f);
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        auto view = std::make_unique<CompressorViewContainer>(parameter<ParameterUI>(Id::CompressorDisplay),
                                                              parameter(Id::CompressorThreshold),
                                                              parameter(Id::CompressorRatio), "Compressor");
        view->attach(tree());
        view->setMainColor(Krelix::green);
        view->setSize((int) (200 * scale), (int) (230 * scale));
        tick(*view);
        const float h = CommonLookAndFeel::getHorizontalMargin();
        const float v = CommonLookAndFeel::getVerticalMargin();
        const float label = view->getLabelHeight();
        // The window is inset by the horizontal margin at the sides and the vertical margin at the
        // top and bottom, and starts below the label.
        const juce::Rectangle<int> expected((int) h, (int) (v + label), (int) ((float) view->getWidth() - 2.0f * h),
                                            (int) ((float) view->getHeight() - label - 2.0f * v));
        ASSERT_EQ(view->getWindow().getBounds(), expected) << scale;
        const juce::Image image = snapshotOnBackground(*view, "scale " + juce::String(scale));
        const juce::Rectangle<float> w = expected.toFloat();
        // The corner of the curve in the middle, and the band's quarter at the bottom left.
        EXPECT_TRUE(strokeAt(image, w.getRelativePoint(0.5f, 0.5f), Krelix::green)) << scale;
        // At threshold 0.5 and slope 0.5, x 0.75 gives 0.625, which is 0.375 of the height from
        // the top.
        EXPECT_TRUE(strokeAt(image, w.getRelativePoint(0.75f, 0.375f), Krelix::green)) << scale;
        // A level of 60 gives a quarter share, so the band covers 0.12 of the width but not 0.4.
        EXPECT_TRUE(pixelNear(image, w.getRelativePoint(0.12f, 0.95f), onBackground(Krelix::green.withAlpha(0.2f))))
            << scale;
        EXPECT_TRUE(pixelNear(image, w.getRelativePoint(0.4f, 0.95f), Krelix::background)) << scale;
    }
}
