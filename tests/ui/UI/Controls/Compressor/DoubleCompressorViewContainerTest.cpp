/*
 * Checks a two-threshold compressor view by building it bare at 300 x 300 pixels, ticking it, and
 * then reading back either the segments of its transfer curve or pixels of a snapshot. Thresholds
 * come from host parameters set on the fixture's processor, and the level comes from display
 * values. The owner's settings (ratios, knee, own level, on, mute and lower-part visibility) come
 * from setters on the view. Most tests set parameters first, then build a fresh view and tick it
 * before inspecting it. Drags and right-clicks go through a TestWindow, and undo steps are read
 * from the processor. Both axes span 60 dB over 300 pixels, 5 pixels per dB, so -20 dB sits at x
 * 200 and y 100.
 */
#include "support/DisplayFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Compressor/DoubleCompressorViewContainer.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using Id = DisplayParameterList;

// The end point of every segment of a path, curves included.
std::vector<juce::Point<float>> endPointsOf(const juce::Path& path)
{
    // Start and line elements keep their end in x1, y1, while a quadratic keeps its control point
    // there and its end in x2, y2. Other element kinds add no point.
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
        else if (it.elementType == juce::Path::Iterator::quadraticTo)
            points.emplace_back(it.x2, it.y2);
    }
    return points;
}

// Thresholds -20 dB (upper) and -40 dB (lower) by default.
class DoubleCompressorViewContainerTest : public DisplayControlTest
{
protected:
    // A view whose window fills it, 300 x 300: no title, no margins.
    std::unique_ptr<DoubleCompressorViewContainer> makeBare(Id::Id level = Id::DoubleCompressorLevel)
    {
        // The level comes as a ParameterUI display parameter and the thresholds as plain
        // parameters, upper before lower. The last argument, which carries a title in the scale
        // test, is left empty.
        auto view = std::make_unique<DoubleCompressorViewContainer>(parameter<ParameterUI>(level),
                                                                    parameter(Id::UpperThreshold),
                                                                    parameter(Id::LowerThreshold), "");
        view->setDisplayTitle(false);
        view->setUseMargins(false, false);
        view->delegate = &delegate;
        view->attach(tree());
        view->setMainColor(Krelix::yellow);
        view->setSize(300, 300);
        return view;
    }

    // The level band as a snapshot shows it: the main colour at 0.2 alpha composited over the
    // background.
    const juce::Colour band = onBackground(Krelix::yellow.withAlpha(0.2f));
};
} // namespace

TEST_F(DoubleCompressorViewContainerTest, TheKneesOfBothThresholdsNeverPassTheirMidpoint)
{
    using Points = std::vector<juce::Point<float>>;
    const struct
    {
        const char* name;
        float upper, lower;
        bool lowerVisible;
        Points ends; // start, lower knee, its end, upper knee, its end, the top-right end
    } cases[] = {
        // a = 2/3, b = 1/3, k = 1/15: the lower knee from 16/60 to 24/60 of the width, the
        // diagonal up to 36/60, the upper knee to 44/60; expanding twice as steeply below.
        { "-20 and -40", -20.0f, -40.0f, true, { { 0, 400 }, { 80, 240 }, { 120, 180 }, { 180, 120 }, { 220, 90 }, { 300, 50 } } },
        // 2 dB apart: both knees end at the midpoint, 29/60 of the width.
        { "-30 and -32", -30.0f, -32.0f, true, { { 0, 440 }, { 120, 200 }, { 145, 155 }, { 145, 155 }, { 170, 140 }, { 300, 75 } } },
        // Without its lower part the curve starts at the corner and follows the diagonal.
        { "lower part hidden", -20.0f, -40.0f, false, { { 0, 300 }, { -20, 320 }, { 20, 280 }, { 180, 120 }, { 220, 90 }, { 300, 50 } } },
    };
    // Thresholds are set before the view is built and ticked, so the curve read back reflects
    // them. In the first case the line from (220, 90) to (300, 50) rises 40 over 80 pixels, which
    // is a ratio of 2 above the upper threshold.
    for (const auto& c : cases)
    {
        processor->set("UpperThreshold", c.upper);
        processor->set("LowerThreshold", c.lower);
        auto view = makeBare();
        view->setBelowCompressorVisibility(c.lowerVisible);
        tick(*view);
        const Points ends = endPointsOf(view->getWindow().curve());
        // The count stays at six even with the lower part hidden, because its knee points then lie
        // on the diagonal, one of them left of the view.
        ASSERT_EQ(ends.size(), c.ends.size()) << c.name;
        for (size_t i = 0; i < ends.size(); ++i)
        {
            EXPECT_NEAR(ends[i].x, c.ends[i].x, 1e-3f) << c.name << " point " << i;
            EXPECT_NEAR(ends[i].y, c.ends[i].y, 1e-3f) << c.name << " point " << i;
        }
    }

    processor->set("UpperThreshold", -20.0f);
    processor->set("LowerThreshold", -40.0f);
    auto view = makeBare();
    tick(*view);
    const juce::Image image = snapshotOnBackground(*view, "-20 and -40");
    // Each probe lies on one stretch of the first case's curve. (60, 280) is on the lower slope,
    // 400 - 2 x 60. (150, 150) is on the diagonal. (260, 70) is on the upper slope, 90 - (260 -
    // 220) / 2.
    for (juce::Point<float> at : { juce::Point<float>(60, 280), { 150, 150 }, { 260, 70 } })
        EXPECT_TRUE(strokeAt(image, at, Krelix::yellow)) << at.toString();
}

TEST_F(DoubleCompressorViewContainerTest, TheLevelBandShowsWhileTheViewIsOnAndNotMuted)
{
    const struct
    {
        float level; // dB
        bool half, full;
    } levels[] = { { -30.0f, true, false }, { 0.0f, true, true }, { 10.0f, true, true }, { -59.4f, false, false } };
    // The band reaches the level's x at 5 pixels per dB from the left. At -30 dB that is x 150, so
    // 140 is inside and 160 is not. 0 dB and 10 dB both fill the width, and -59.4 dB reaches only
    // x 3.
    for (const auto& l : levels)
    {
        setDisplayValues(Id::DoubleCompressorLevel, { l.level });
        auto view = makeBare();
        tick(*view);
        const juce::Image image = snapshotOnBackground(*view, "level " + juce::String(l.level));
        // Under the curve: the lower part runs below the view left of 50 pixels.
        EXPECT_TRUE(pixelNear(image, { 140, 290 }, l.half ? band : Krelix::background)) << l.level;
        EXPECT_TRUE(pixelNear(image, { 160, 290 }, l.full ? band : Krelix::background)) << l.level;
        EXPECT_TRUE(pixelNear(image, { 290, 290 }, l.full ? band : Krelix::background)) << l.level;
    }

    // Without a level there is no band, rather than one at a full-scale 0 dB.
    auto levelless = makeBare(Id::NoDisplay);
    tick(*levelless);
    EXPECT_TRUE(pixelNear(snapshotOnBackground(*levelless, "no level"), { 290, 290 }, Krelix::background));

    setDisplayValues(Id::DoubleCompressorLevel, { 0.0f });
    auto view = makeBare();
    const struct
    {
        const char* name;
        bool on, mute;
        bool band, grey;
    } states[] = {
        { "muted", true, true, false, false },
        { "off", false, true, false, true },
        { "off, not muted", false, false, false, true },
        { "on again", true, false, true, false },
    };
    // The steps share one view, so each starts from the previous state. The band needs the view on
    // and not muted, while grey follows only the off state, whatever the mute.
    for (const auto& s : states)
    {
        view->setCompressorViewState(s.on);
        view->setCompressorViewMute(s.mute);
        tick(*view);
        EXPECT_EQ(view->isPeakViewShown(), s.band) << s.name;
        EXPECT_EQ(view->getIsGrey(), s.grey) << s.name;
        const juce::Image image = snapshotOnBackground(*view, s.name);
        EXPECT_TRUE(pixelNear(image, { 290, 290 }, s.band ? band : Krelix::background)) << s.name;
        // Off the dashed diagonal, which would show through a half-transparent curve.
        EXPECT_TRUE(strokeAt(image, { 260, 70 }, Krelix::yellow.withAlpha(s.grey ? 0.5f : 1.0f))) << s.name;
    }
}

TEST_F(DoubleCompressorViewContainerTest, TheOwnersSettingsShowAtTheNextTick)
{
    auto view = makeBare();
    tick(*view);
    // Counting starts after a first tick, so a second tick with nothing changed must not repaint.
    RepaintCounter repaints(*view);
    tick(*view);
    EXPECT_EQ(repaints.count, 0);

    float ownLevel = -30.0f;
    const struct
    {
        const char* name;
        std::function<void()> change;
        float upperEndY; // the curve's end at the right edge
    } steps[] = {
        { "ratio 4 above", [&] { view->setAboveRatio(4.0f); }, 75.0f },
        { "no knee", [&] { view->setKneeValue(0.0f); }, 75.0f },
        { "the owner's level", [&] { view->setPeakBuffer(&ownLevel); }, 75.0f },
        { "upper threshold from the host", [&] { processor->set("UpperThreshold", -10.0f); }, 37.5f },
    };
    // Each change shows at the next tick with a repaint. With the threshold at -20 dB (y 100) and
    // ratio 4, the 20 dB up to the right edge rise 5 dB, or 25 pixels, ending at 75. The knee and
    // the level leave that end alone. At -10 dB (y 50), 10 dB rise 2.5 dB, or 12.5 pixels, ending
    // at 37.5.
    for (const auto& s : steps)
    {
        s.change();
        const int before = repaints.count;
        tick(*view);
        EXPECT_GT(repaints.count, before) << s.name;
        EXPECT_NEAR(endPointsOf(view->getWindow().curve()).back().y, s.upperEndY, 1e-3f) << s.name;
    }
    // The owner's level of -30 dB lies halfway along the 60 dB width.
    EXPECT_EQ(view->getWindow().bandShare(), 0.5);

    // Hiding the lower part shows at once.
    const int before = repaints.count;
    // Unlike the steps above, this change repaints before any tick.
    view->setBelowCompressorVisibility(false);
    EXPECT_GT(repaints.count, before);
}

TEST_F(DoubleCompressorViewContainerTest, ARatioOfZeroDrawsNoCurve)
{
    auto view = makeBare();
    // Zero is set for the lower ratio only, yet the probe on the upper slope finds background, so
    // no part of the curve is drawn. A white stroke is still found at the left edge.
    view->setBelowRatio(0.0f);
    tick(*view);
    const juce::Image image = snapshotOnBackground(*view, "ratio 0 below");
    EXPECT_TRUE(pixelNear(image, { 260, 70 }, Krelix::background));
    EXPECT_TRUE(strokeAt(image, { 0.2f, 150 }, juce::Colours::white));
}

TEST_F(DoubleCompressorViewContainerTest, ADragMovesBothThresholdsAlikeAndKeepsThemInOrderAsOneUndoStep)
{
    auto view = makeBare();
    TestWindow window(*view);
    // Each drag offset is measured from this press point and applied to the thresholds held at the
    // press, at 5 pixels per dB.
    const juce::Point<float> centre(150, 150);
    const struct
    {
        float y;
        float upper, lower;
    } steps[] = {
        { 120, -14.0f, -34.0f }, // up by a tenth of the height: 6 dB
        { 0, 0.0f, -10.0f },     // the upper kept at 0 dB
        { 300, -50.0f, -60.0f }, // the lower kept at -60 dB
        { 150, -20.0f, -40.0f }, // back where it began, never accumulated
    };
    window.press(centre);
    // Each threshold is clamped on its own. At y 0 the 30 dB rise takes the upper from -20 past 0,
    // so it stops at 0, while the lower reaches -10. At y 300 the lower's -70 becomes -60 while
    // the upper reaches -50.
    for (const auto& s : steps)
    {
        window.drag({ 150, s.y });
        EXPECT_NEAR(processor->value("UpperThreshold"), s.upper, 1e-3f) << s.y;
        EXPECT_NEAR(processor->value("LowerThreshold"), s.lower, 1e-3f) << s.y;
    }
    window.drag({ 150, 90 });
    window.release();
    // Release clears the dragged set, and a single undo takes the whole drag back to its start,
    // leaving nothing more to undo.
    EXPECT_TRUE(view->getWindow().getDragged().empty());
    processor->undo();
    EXPECT_EQ(processor->value("UpperThreshold"), -20.0f);
    EXPECT_EQ(processor->value("LowerThreshold"), -40.0f);
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    // A pair set inverted from elsewhere: the first step leaves both at the lower's dragged value.
    processor->set("UpperThreshold", -40.0f);
    processor->set("LowerThreshold", -20.0f);
    window.press(centre);
    // Moving 3 pixels down lowers by 0.6 dB. The lower goes from -20 to -20.6, and the upper,
    // which would be -40.6, is raised to meet it.
    window.drag({ 150, 153 });
    EXPECT_NEAR(processor->value("UpperThreshold"), -20.6f, 1e-3f);
    EXPECT_NEAR(processor->value("LowerThreshold"), -20.6f, 1e-3f);
    window.release();
}

TEST_F(DoubleCompressorViewContainerTest, ARightClickOffersBothThresholdsUpperFirstAndMovesNothing)
{
    auto view = makeBare();
    TestWindow window(*view);
    // A 100-pixel drag with the left button would move both thresholds by 20 dB. With the right
    // button it moves nothing and yields one report, with the upper threshold listed before the
    // lower.
    window.dragFrom({ 150, 150 }, { 150, 50 }, TestWindow::right());
    EXPECT_EQ(processor->value("UpperThreshold"), -20.0f);
    expectOneReport({ { "UPPER THRESHOLD", parameter(Id::UpperThreshold) },
                      { "LOWER THRESHOLD", parameter(Id::LowerThreshold) } });
}

TEST_F(DoubleCompressorViewContainerTest, DrawsAtEachScale)
{
    setDisplayValues(Id::DoubleCompressorLevel, { -30.0f });
    // Sizes scale with the editor, so probes use fractions of the window's bounds. 0.5, 0.5 lies
    // on the diagonal, and 0.2 across by 14/15 down lies on the lower slope, like (60, 280) in 300
    // pixels. A -30 dB level's band covers 0.45 of the width but not 0.55.
    for (float scale : editorScales)
    {
        setEditorScale(scale);
        auto view = std::make_unique<DoubleCompressorViewContainer>(parameter<ParameterUI>(Id::DoubleCompressorLevel),
                                                                    parameter(Id::UpperThreshold),
                                                                    parameter(Id::LowerThreshold), "Gate and compressor");
        view->attach(tree());
        view->setMainColor(Krelix::mauve);
        view->setSize((int) (200 * scale), (int) (230 * scale));
        tick(*view);
        const juce::Rectangle<float> w = view->getWindow().getBounds().toFloat();
        const juce::Image image = snapshotOnBackground(*view, "scale " + juce::String(scale));
        EXPECT_TRUE(strokeAt(image, w.getRelativePoint(0.5f, 0.5f), Krelix::mauve)) << scale;
        EXPECT_TRUE(strokeAt(image, w.getRelativePoint(0.2f, 14.0f / 15.0f), Krelix::mauve)) << scale;
        EXPECT_TRUE(pixelNear(image, w.getRelativePoint(0.45f, 0.97f), onBackground(Krelix::mauve.withAlpha(0.2f))))
            << scale;
        EXPECT_TRUE(pixelNear(image, w.getRelativePoint(0.55f, 0.97f), Krelix::background)) << scale;
    }
}
