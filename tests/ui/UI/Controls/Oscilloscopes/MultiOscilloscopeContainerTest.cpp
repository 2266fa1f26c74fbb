/*
 * Checks a view that draws one sine curve per delay line on each of two channels over a tinted
 * background. make binds the view to the Scope parameter, attaches it and sizes it; the tests then
 * drive its MultiCurvesComponent through getCurves, setting curve values, advancing elapsed time
 * and pausing with clicks. The picture depends on elapsed time, so freeze moves it on by a known
 * amount and pauses it before each snapshot. pointOf recomputes where a curve should pass from a
 * Curves copy of the settings, and visiblePoint picks a point that no later-drawn curve covers, so
 * a stroke's colour or width can be sampled there.
 */
#include "support/DisplayControlFixture.h"
#include "support/StrokeProbes.h"
#include "support/TestWindow.h"
#include "ui/UI/Controls/Oscilloscopes/MultiOscilloscopeContainer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The picture moves with the time between animation frames: tests pause it, or move it by a known
// time, and then look at one paint.
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The curve settings as a test sets them through the component's setters.
struct Curves
{
    // These defaults have to match the component's start values, because the defaults case calls
    // no setter and checks the drawing against a plain Curves.
    int lines = 4;
    float offset = 0.4f;
    float width = 0.6f;
    float rightDepth = 1.0f;
    float leftDepth = 0.4f;
    bool equalDepth = false;
    float feedback = 0.5f;
    float rate = 5.0f;
};

class MultiOscilloscopeContainerTest : public ViewControlTest
{
protected:
    std::unique_ptr<MultiOscilloscopeContainer> make()
    {
        auto view = std::make_unique<MultiOscilloscopeContainer>(parameter<ParameterUI>(Id::Scope), "Chorus");
        view->delegate = &delegate;
        view->attach(tree());
        view->setSize(420, 200);
        return view;
    }

    // Stops the picture at a known phase: moved on by milliseconds, then paused by a click.
    static void freeze(MultiOscilloscopeContainer& view, TestWindow& window, int milliseconds)
    {
        MultiCurvesComponent& curves = view.getCurves();
        // A paused picture does not advance, as the pause test shows, so a paused one is resumed
        // first; the second click then pauses it at the new phase.
        if (curves.isPaused())
            window.click(curves.getBounds().getCentre().toFloat());
        curves.advance(milliseconds);
        window.click(curves.getBounds().getCentre().toFloat());
        ASSERT_TRUE(curves.isPaused());
    }

    // Where delay line l's curve on channel c passes through point i of its 71, in the container.
    static juce::Point<float> pointOf(MultiOscilloscopeContainer& view, const Curves& s, int l, int c, int i)
    {
        const MultiCurvesComponent& curves = view.getCurves();
        // The height is halved in whole pixels before the cast, so a height of 185 puts the centre
        // line at 92.
        const float halfHeight = (float) (curves.getHeight() / 2);
        // Drift in points: at rate 5 after 1234 ms it is sqrt(5) / 30 × 1234 × 0.4, about 36.8
        // points; at rate 0 it is 0.
        const float shift = std::sqrt(s.rate) / 30.0f * curves.getElapsedTime() * 0.4f;
        const float depth = c == 1 || s.equalDepth ? s.rightDepth : s.leftDepth;
        const float phase = -s.width * (float) c * 0.5f - s.offset * (float) l * 0.5f / (float) s.lines;
        // A step of 4π/70 per point puts two full periods across the 70 steps, each swinging
        // halfHeight × depth around the centre line.
        const float y = halfHeight + std::sin(((float) i - shift) * 4.0f * pi / 70.0f + 2.0f * pi * phase) * halfHeight * depth;
        return curves.getPosition().toFloat() + juce::Point<float>((float) i * (float) curves.getWidth() / 70.0f, y);
    }

    // A point of curve (l, c) that no curve drawn after it (channel 0 over channel 1, lower lines
    // over higher ones) comes near, at a crest or a trough when it must run level there; none when
    // there is no such point.
    static std::optional<juce::Point<float>> visiblePoint(MultiOscilloscopeContainer& view, const Curves& s, int l,
                                                          int c, bool level = false)
    {
        // The clearance is one full stroke width, which grows with feedback from one line width to
        // two, plus 2 pixels.
        const float clearance = (s.feedback + 1.0f) * CommonLookAndFeel::getLineWidth() + 2.0f;
        // Starting at 3 and stopping at 67 keeps i - 2 and i + 2 inside the 71 points, 0 to 70.
        for (int i = 3; i < 68; ++i)
        {
            const juce::Point<float> p = pointOf(view, s, l, c, i);
            const float before = pointOf(view, s, l, c, i - 1).y;
            const float after = pointOf(view, s, l, c, i + 1).y;
            // At a crest or a trough, the rise before and the rise after have opposite signs or
            // one of them is 0, so their product is at most 0.
            bool clear = !level || (p.y - before) * (after - p.y) <= 0.0f;
            // Only the segments from i - 2 to i + 2 of each covering curve are tested, the stretch
            // around the same x as the point.
            for (int c2 = c; c2 >= 0 && clear; --c2)
                for (int l2 = (c2 == c ? l - 1 : s.lines - 1); l2 >= 0 && clear; --l2)
                    for (int j = i - 2; j <= i + 1; ++j)
                    {
                        const juce::Line<float> segment(pointOf(view, s, l2, c2, j), pointOf(view, s, l2, c2, j + 1));
                        juce::Point<float> nearest;
                        clear = clear && segment.getDistanceFromPoint(p, nearest) > clearance;
                    }
            if (clear)
                return p;
        }
        return std::nullopt;
    }

    static juce::Colour colourOf(int l, int c)
    {
        // There is one colour per delay line, so l runs 0 to 3; channel 1 draws its line's colour
        // darkened by 0.4.
        const juce::Colour lines[] = { Krelix::blue, Krelix::green, Krelix::orange, Krelix::red };
        return c == 0 ? lines[l] : lines[l].darker(0.4f);
    }

    static juce::Colour tint(float brightening)
    {
        // The background fill is channel 1's blue shade, brightened by an amount that depends on
        // the delay, at 0.05 alpha over the background.
        return onBackground(Krelix::blue.darker(0.4f).brighter(brightening).withAlpha(0.05f));
    }
};
} // namespace

TEST_F(MultiOscilloscopeContainerTest, AClickPausesTheMotionAndASecondResumesItFromTheSamePhase)
{
    auto view = make();
    MultiCurvesComponent& curves = view->getCurves();
    TestWindow window(*view);
    const float start = curves.getElapsedTime();
    curves.advance(100);
    // advance adds exactly its milliseconds to the elapsed time.
    EXPECT_EQ(curves.getElapsedTime(), start + 100.0f);

    window.click(curves.getBounds().getCentre().toFloat());
    ASSERT_TRUE(curves.isPaused());
    curves.advance(250);
    curves.update(); // the animation's own step
    // Neither advance nor the animation's own step moves a paused picture, so two paints match;
    // every third column of every seventh row is compared.
    EXPECT_EQ(curves.getElapsedTime(), start + 100.0f);
    const juce::Image first = snapshot(*view, "paused");
    const juce::Image second = snapshot(*view, "still paused");
    for (int y = 0; y < first.getHeight(); y += 7)
        for (int x = 0; x < first.getWidth(); x += 3)
            ASSERT_EQ(first.getPixelAt(x, y), second.getPixelAt(x, y)) << x << ", " << y;

    window.click(curves.getBounds().getCentre().toFloat());
    EXPECT_FALSE(curves.isPaused());
    curves.advance(40);
    // Motion resumes from the held time: 100 ms plus the 40 ms since.
    EXPECT_EQ(curves.getElapsedTime(), start + 140.0f);

    // A rate of 0 stands still without pausing; a negative one too.
    for (float rate : { 0.0f, -4.0f })
    {
        curves.setRate(rate);
        freeze(*view, window, 500);
        const juce::Image image = snapshotOnBackground(*view, "rate " + juce::String(rate));
        // Both rates are checked against rate 0, where pointOf's drift is 0, so after 500 ms the
        // curve must still sit where it would at no elapsed time.
        const Curves still { 4, 0.4f, 0.6f, 1.0f, 0.4f, false, 0.5f, 0.0f };
        for (int i : { 10, 25, 40 })
            EXPECT_TRUE(strokeAt(image, pointOf(*view, still, 0, 0, i), Krelix::blue, tint(2.9f))) << rate << " " << i;
    }
}

TEST_F(MultiOscilloscopeContainerTest, DrawsEveryDelayLineOnBothChannelsAtEachScale)
{
    const struct
    {
        const char* name;
        Curves curves;
        std::function<void(MultiCurvesComponent&)> set;
    } cases[] = {
        { "defaults", {}, [](MultiCurvesComponent&) {} },
        { "two lines at equal depth", { 2, 0.4f, 0.6f, 0.9f, 0.4f, true, 0.5f, 5.0f },
          [](MultiCurvesComponent& c) {
              c.setDelayLinesCount(2);
              c.setEqualDepth(true);
              c.setRightDepth(0.9f);
          } },
        { "spread", { 3, 2.0f, 1.0f, 0.7f, 0.5f, false, 0.0f, 9.0f },
          [](MultiCurvesComponent& c) { c.initCurves(3, 2.0f, 1.0f, 0.7f, 0.5f, false, 0.0f, 9.0f); } },
        // Every line needs its colour pair: four at the most.
        { "more lines than colours", { 4, 1.6f, 0.6f, 0.8f, 0.3f, false, 0.5f, 5.0f },
          [](MultiCurvesComponent& c) { c.initCurves(9, 1.6f, 0.6f, 0.8f, 0.3f, false, 0.5f, 5.0f); } },
    };
    for (const auto& c : cases)
    {
        auto view = make();
        TestWindow window(*view);
        // The settings are applied once; each scale then resizes the view, moves the picture on by
        // 1234 ms and pauses it again.
        c.set(view->getCurves());
        for (float scale : editorScales)
        {
            setEditorScale(scale);
            view->setSize((int) (420.0f * scale), (int) (200.0f * scale));
            freeze(*view, window, 1234);
            const juce::Image image = snapshotOnBackground(*view, juce::String(c.name) + " @" + juce::String(scale));
            for (int channel = 0; channel < 2; ++channel)
                for (int line = 0; line < c.curves.lines; ++line)
                {
                    const auto at = visiblePoint(*view, c.curves, line, channel);
                    ASSERT_TRUE(at.has_value()) << c.name << ": curve " << line << ", " << channel << " is always covered";
                    EXPECT_TRUE(strokeAt(image, *at, colourOf(line, channel), tint(2.9f), 10))
                        << c.name << " line " << line << " channel " << channel << " at " << scale;
                }
            // The frame, a line width wide at the whole pixels.
            const juce::Rectangle<float> frame = view->getCurves().getBounds().toFloat();
            EXPECT_TRUE(pixelNear(image, { frame.getX() + 0.5f, frame.getCentreY() }, juce::Colours::white));
        }
        // The default scale comes back before the next case builds its view.
        setEditorScale();
    }
}

TEST_F(MultiOscilloscopeContainerTest, FeedbackThickensTheStrokesFromOneLineWidthToTwo)
{
    auto view = make();
    TestWindow window(*view);
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    for (float feedback : { 0.0f, 0.5f, 1.0f })
    {
        Curves s;
        s.lines = 1;
        s.feedback = feedback;
        view->getCurves().setDelayLinesCount(1);
        view->getCurves().setFeedback(feedback);
        freeze(*view, window, 700);
        const juce::Image image = snapshotOnBackground(*view, "feedback " + juce::String(feedback));
        // level asks for a crest or a trough, where the stroke runs flat and a vertical column
        // crosses exactly its width.
        const auto at = visiblePoint(*view, s, 0, 0, true);
        ASSERT_TRUE(at.has_value());
        // Level at a crest: the ink down a column is the stroke's width.
        float ink = 0.0f;
        for (int y = (int) at->y - 8; y <= (int) at->y + 8; ++y)
            ink += coverageOf(image.getPixelAt((int) at->x, y), Krelix::blue, tint(2.9f), 6).value_or(0.0f);
        // The expected width is (feedback + 1) line widths: one at 0, one and a half at 0.5, and
        // two at 1.
        EXPECT_NEAR(ink, (feedback + 1.0f) * lineWidth, 0.35f) << feedback;
    }
}

TEST_F(MultiOscilloscopeContainerTest, TheDelayTimeTintsTheBackgroundAtTheNextTick)
{
    auto view = make();
    view->getCurves().setDelayLinesCount(0); // background and frame only
    const float left = CommonLookAndFeel::getHorizontalMargin();
    const float top = CommonLookAndFeel::getVerticalMargin();
    // The curves area is the view less the horizontal and vertical margins on each side.
    EXPECT_EQ(view->getCurves().getBounds(),
              juce::Rectangle<int>((int) left, (int) top, (int) (420.0f - 2.0f * left), (int) (200.0f - 2.0f * top)));

    const struct
    {
        float delay;
        float brightening;
        int repaints;
    } cases[] = {
        { 1.0f, 2.9f, 0 }, // as it starts
        { 10.0f, 2.0f, 1 },
        { 30.0f, 0.0f, 1 },
        { 45.0f, 0.0f, 1 }, // no darker than at 30
    };
    for (const auto& c : cases)
    {
        RepaintCounter repaints(*view);
        view->setDelayTime(c.delay);
        // setDelayTime alone repaints nothing; any repaint comes from the two ticks that follow
        // it. A delay of 1 keeps the starting tint, so that case brings none.
        EXPECT_EQ(repaints.count, 0) << c.delay;
        tick(*view, 2);
        EXPECT_EQ(repaints.count, c.repaints) << c.delay;
    }
    for (const auto& c : cases)
    {
        view->setDelayTime(c.delay);
        // There is no tick here: the snapshot's paint already uses the latest delay time.
        const juce::Image image = snapshotOnBackground(*view, "delay " + juce::String(c.delay));
        EXPECT_TRUE(pixelNear(image, view->getCurves().getBounds().getCentre().toFloat(), tint(c.brightening)))
            << c.delay;
    }
}
