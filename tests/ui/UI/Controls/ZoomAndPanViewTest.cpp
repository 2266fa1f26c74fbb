/*
 * Tests a view that zooms on vertical drags and pans on horizontal ones, keeping the content
 * covering the view. `RecordingZoomView` counts interaction starts and ends and logs each
 * zoom-and-pan change, given as a visible start, end and anchor in content fractions. `drag` sends
 * one press, then `steps` evenly spaced drags, then a release.
 */
#include "support/GuiTest.h"
#include "ui/UI/Controls/ZoomAndPanView.h"

#include <cmath>
#include <vector>

namespace
{
// The view with its hooks recorded.
class RecordingZoomView : public ZoomAndPanView
{
public:
    // The plain child component is the content that the view positions and sizes as the zoom and
    // offset change.
    RecordingZoomView() { initContentView(&content); }

    struct Change
    {
        float start, end, anchor;
    };

    juce::Component content;
    std::vector<Change> changes;
    int started = 0;
    int ended = 0;

protected:
    void onInteractionStarted() override { ++started; }
    void onInteractionEnded() override { ++ended; }
    // `start` and `end` are the visible part of the content as fractions, and `anchor` is the
    // content point under the press.
    void onZoomAndPanChanged(float start, float end, float anchor) override { changes.push_back({ start, end, anchor }); }
};

struct Drag
{
    juce::Point<float> from, to;
    int steps = 1;
};

class ZoomAndPanViewTest : public GuiTest
{
protected:
    static juce::MouseEvent eventAt(juce::Component& view, juce::Point<float> at, juce::ModifierKeys buttons)
    {
        const juce::Time now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                0.0f, 0.0f, 0.0f, &view, &view, now, at, now, 1, false);
    }

    static void drag(ZoomAndPanView& view, const Drag& d,
                     juce::ModifierKeys buttons = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        view.mouseDown(eventAt(view, d.from, buttons));
        // Step i moves the pointer i / steps of the way, so the last drag lands on `to` before the
        // release.
        for (int i = 1; i <= d.steps; ++i)
            view.mouseDrag(eventAt(view, d.from + (d.to - d.from) * ((float) i / (float) d.steps), buttons));
        view.mouseUp(eventAt(view, d.to, buttons));
    }
};
} // namespace

TEST_F(ZoomAndPanViewTest, VerticalDragsZoomAboutThePressAndHorizontalDragsPanWhileTheContentCoversTheView)
{
    // The view is 400 x 240. Down zooms in by 3 x zoom x the share of the height moved.
    const Drag toZoom2 { { 200, 0 }, { 200, 240 } };     // from 1, capped at a maximum of 2
    // A full-height drag at x 100 gives zoom 1 + 3 × 1 × 1 = 4, and keeping content point 0.25
    // under the pointer gives offset 0.25 × (1 − 4) = −0.75.
    const Drag toZoom4 { { 100, 0 }, { 100, 240 } };     // from 1 to 4 about the left quarter: offset -0.75
    const Drag atLeftEdge { { 0, 0 }, { 0, 240 } };
    // First case traced: 60 of 240 px is 0.25, so zoom is 1 + 3 × 0.25 = 1.75 and offset 0.5 × (1
    // − 1.75) = −0.375. Start is 0.375 / 1.75 and end 1.375 / 1.75. The 2^22 cap is 4194304 / 400
    // = 10485.76, below 4^7.
    const struct
    {
        const char* name;
        float maximum;
        std::vector<Drag> drags;
        float zoom, offset, start, end, anchor;
    } cases[] = {
        { "a quarter of the height down zooms from 1 to 1.75 about the press", 10.0f, { { { 200, 120 }, { 200, 180 } } },
          1.75f, -0.375f, 0.375f / 1.75f, 1.375f / 1.75f, 0.5f },
        // Step by step, each step's zoom from the last: 1.075 ^ 10.
        { "ten steps compound", 10.0f, { { { 200, 120 }, { 200, 180 }, 10 } }, 2.0610316f, 0.5f * (1.0f - 2.0610316f),
          0.5f * (2.0610316f - 1.0f) / 2.0610316f, 0.5f * (1.0f + 2.0610316f) / 2.0610316f, 0.5f },
        { "up never goes below 1", 10.0f, { { { 200, 120 }, { 200, 60 } } }, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f },
        { "down stops at the maximum", 2.0f, { toZoom2 }, 2.0f, -0.5f, 0.25f, 0.75f, 0.5f },
        { "a maximum below 1 allows no zoom", 0.5f, { toZoom2 }, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f },
        // Each drag down the whole height multiplies the zoom by 4, but the content never grows
        // wider than 2^22 pixels.
        { "at most 2^22 pixels wide", 1e6f, std::vector<Drag>(7, atLeftEdge), 10485.76f, 0.0f, 0.0f, 1.0f / 10485.76f,
          0.0f },
        // Dragging right brings earlier parts into view; the anchor is where the step began.
        { "across pans", 2.0f, { toZoom2, { { 200, 100 }, { 240, 100 } } }, 2.0f, -0.4f, 0.2f, 0.7f, 0.5f },
        { "panning stops at the content's edge", 2.0f, { toZoom2, { { 200, 100 }, { 500, 100 } } }, 2.0f, 0.0f, 0.0f,
          0.5f, 0.5f },
        // From zoom 4 at offset -0.75, the content point under the middle, 0.3125, stays there.
        { "zooming out keeps the point under the pointer", 10.0f, { toZoom4, { { 200, 120 }, { 200, 114 } } }, 3.7f,
          -0.65625f, 0.65625f / 3.7f, 1.65625f / 3.7f, 0.3125f },
        // ... until the content would leave the view: then it is held covering it.
        { "zooming out near the edge", 10.0f, { toZoom4, { { 360, 120 }, { 360, 80 } } }, 2.0f, 0.0f, 0.0f, 0.5f,
          0.4125f },
    };
    // The pan case moves 40 / 400 = 0.1 from offset −0.5 to −0.4. The edge case's press at 0.9
    // holds content point (0.9 + 0.75) / 4 = 0.4125; a 40 px drag up halves the zoom to 2, which
    // would put the offset at 0.075, so it is clamped to 0.
    for (const auto& c : cases)
    {
        RecordingZoomView view;
        view.setSize(400, 240);
        view.setMaximumZoom(c.maximum);
        for (const Drag& d : c.drags)
            drag(view, d);
        EXPECT_NEAR(view.getZoom(), c.zoom, 1e-5f) << c.name;
        EXPECT_NEAR(view.getOffset(), c.offset, 1e-5f) << c.name;
        // The content's bounds are the offset and zoom times the 400-pixel width, truncated to
        // ints.
        EXPECT_EQ(view.content.getBounds(),
                  juce::Rectangle<int>((int) (view.getOffset() * 400.0f), 0, (int) (view.getZoom() * 400.0f), 240))
            << c.name;
        ASSERT_FALSE(view.changes.empty()) << c.name;
        EXPECT_NEAR(view.changes.back().start, c.start, 1e-5f) << c.name;
        EXPECT_NEAR(view.changes.back().end, c.end, 1e-5f) << c.name;
        EXPECT_NEAR(view.changes.back().anchor, c.anchor, 1e-5f) << c.name;
        // Each drag is one interaction, so starts and ends both equal the number of drags.
        EXPECT_EQ(view.started, (int) c.drags.size()) << c.name;
        EXPECT_EQ(view.ended, (int) c.drags.size()) << c.name;
    }
}

TEST_F(ZoomAndPanViewTest, ThePointerHidesDuringADragAndOnlyTheLeftButtonDrags)
{
    RecordingZoomView view;
    view.setSize(400, 240);
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    view.mouseDown(eventAt(view, { 200, 120 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
    view.mouseUp(eventAt(view, { 200, 180 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));

    const size_t changes = view.changes.size();
    // A right-button drag leaves the zoom unchanged, logs no change, and starts no interaction.
    drag(view, { { 200, 120 }, { 200, 240 } }, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(view.getZoom(), 1.0f);
    EXPECT_EQ(view.changes.size(), changes);
    EXPECT_EQ(view.started, 1);
    EXPECT_EQ(view.ended, 1);
}

TEST_F(ZoomAndPanViewTest, AViewWithoutSizeIgnoresDragsAndResetReturnsToTheWholeContent)
{
    RecordingZoomView view;
    // With zero size the drag is ignored entirely: no zoom, no change and no interaction start.
    drag(view, { { 0, 0 }, { 0, 100 } });
    EXPECT_EQ(view.getZoom(), 1.0f);
    EXPECT_TRUE(view.changes.empty());
    EXPECT_EQ(view.started, 0);

    view.setSize(400, 240);
    drag(view, { { 100, 0 }, { 100, 240 } });
    ASSERT_EQ(view.getZoom(), 4.0f);
    // `resetBounds` returns to zoom 1 and offset 0, with the content filling the view.
    view.resetBounds();
    EXPECT_EQ(view.getZoom(), 1.0f);
    EXPECT_EQ(view.getOffset(), 0.0f);
    EXPECT_EQ(view.content.getBounds(), juce::Rectangle<int>(0, 0, 400, 240));
    // A resize lays the content out again at the same zoom.
    drag(view, { { 100, 0 }, { 100, 240 } });
    view.setSize(200, 100);
    // The content is laid out again at zoom 4 and offset −0.75 for a 200-pixel width: −0.75 × 200
    // = −150, and 4 × 200 = 800.
    EXPECT_EQ(view.content.getBounds(), juce::Rectangle<int>(-150, 0, 800, 100));
}
