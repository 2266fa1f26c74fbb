/*
 * Draws and drives the pad of a momentary effect. A left press sets the trigger parameter to 1; a
 * release sets it back to 0 and returns X and Y to 0. The trigger value read back from the host
 * then decides the time read-out, the size of the centre square and the bend indicator. update,
 * the editor's tick, repaints only when the base has pending values or the trigger is holding, and
 * it counts the frames that pulse the holding veil. A spiral icon, rebuilt after each resize, is
 * clipped to a wedge whose angle follows the speed.
 */
#include "ui/UI/Controls/XY/TimeStopXYControlView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <array>
#include <cmath>

namespace
{
using Points = std::array<juce::Point<float>, 25>;

// The spiral's edges in its 100 x 100 box, each through these points: the inner edge turns once
// counter-clockwise outward, the outer edge once clockwise further out.
const Points innerEdge { { { 49.8f, 20.27f }, { 43.72f, 20.59f }, { 37.8f, 22.07f }, { 27.25f, 28.33f },
                           { 19.85f, 38.18f }, { 17.75f, 44.04f }, { 16.87f, 50.24f }, { 17.24f, 56.54f },
                           { 18.88f, 62.68f }, { 25.77f, 73.59f }, { 36.6f, 81.23f },  { 43.01f, 83.38f },
                           { 49.8f, 84.28f },  { 56.69f, 83.88f }, { 63.41f, 82.17f }, { 75.32f, 75.03f },
                           { 83.64f, 63.85f }, { 85.97f, 57.23f }, { 86.94f, 50.23f }, { 86.49f, 43.14f },
                           { 84.61f, 36.22f }, { 76.81f, 23.98f }, { 64.63f, 15.46f }, { 57.42f, 13.06f },
                           { 49.81f, 12.08f } } };
const Points outerEdge { { { 49.81f, 12.08f }, { 57.52f, 12.56f }, { 65.03f, 14.51f }, { 78.3f, 22.54f },
                           { 87.52f, 35.05f }, { 90.09f, 42.44f }, { 91.14f, 50.23f }, { 90.61f, 58.12f },
                           { 88.48f, 65.81f }, { 79.77f, 79.37f }, { 66.22f, 88.78f }, { 58.21f, 91.41f },
                           { 49.79f, 92.46f }, { 41.26f, 91.91f }, { 32.95f, 89.73f }, { 18.31f, 80.82f },
                           { 8.17f, 66.99f },  { 5.35f, 58.81f },  { 4.22f, 50.23f },  { 4.83f, 41.55f },
                           { 7.19f, 33.09f },  { 16.82f, 18.2f },  { 31.73f, 7.9f },   { 40.53f, 5.04f },
                           { 49.76f, 3.9f } } };

// Smooth cubic segments through every point, their tangents from the neighbouring points.
void addSmoothCurveThrough(juce::Path& path, const Points& points)
{
    // Each segment from point i to point i+1 gets control points set off by a sixth of the chord
    // between its neighbours; at either end the missing neighbour is the end point itself. The
    // path must already stand at points[0], because only cubicTo is added.
    const size_t last = points.size() - 1;
    for (size_t i = 0; i < last; ++i)
    {
        const juce::Point<float> before = points[i == 0 ? 0 : i - 1];
        const juce::Point<float> after = points[i + 1 == last ? last : i + 2];
        path.cubicTo(points[i] + (points[i + 1] - before) / 6.0f, points[i + 1] - (after - points[i]) / 6.0f,
                     points[i + 1]);
    }
}
} // namespace

TimeStopXYControlView::TimeStopXYControlView()
{
    showHandle = false;
    for (juce::Label* label : { &timeLabel, &holdingLabel })
    {
        // The read-outs lie over the pad: presses on them are the pad's.
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
}

TimeStopXYControlView::~TimeStopXYControlView() = default;

juce::Path TimeStopXYControlView::createSpeedIcon()
{
    juce::Path icon;
    // The outer edge begins at the inner edge's last point, so the two passes join into one
    // outline, which is then closed back to the start.
    icon.startNewSubPath(innerEdge.front());
    addSmoothCurveThrough(icon, innerEdge);
    addSmoothCurveThrough(icon, outerEdge);
    icon.closeSubPath();
    return icon;
}

float TimeStopXYControlView::triggerValue() const
{
    // The host's normalised value is converted to the parameter's own range. An unbound trigger
    // reads as 0, which hides the read-out and the indicator.
    return triggerHostParameter != nullptr ? triggerHostParameter->convertFrom0to1(triggerHostParameter->getValue())
                                           : 0.0f;
}

void TimeStopXYControlView::setTrigger(float value)
{
    // Without a host parameter or a tree, a press or release leaves the trigger untouched.
    if (triggerHostParameter != nullptr && valueTreeState != nullptr)
        ParameterSetter::setByUser(*valueTreeState, *triggerHostParameter, value, false);
}

void TimeStopXYControlView::setSpeed(float newSpeed)
{
    speed = newSpeed;
    repaint();
}

void TimeStopXYControlView::setIsTriggerHolding(bool holding)
{
    isTriggerHolding = holding;
    // Resetting the count starts the pulse at its brightest: cos 0 = 1 gives alpha 0.6.
    frameCounter = 0;
    holdingLabel.setText(holding ? "HOLDING..." : "", juce::dontSendNotification);
    repaint();
}

void TimeStopXYControlView::update()
{
    takePendingValues();
    // Ticks with no new values skip the repaint; while the trigger is holding, every tick repaints
    // so the veil can pulse.
    if (!needsRepaint && !isTriggerHolding)
        return;
    refreshTimeLabel();
    repaint();
    needsRepaint = false;
    ++frameCounter;
}

void TimeStopXYControlView::refreshTimeLabel()
{
    const float trigger = triggerValue();
    // Y maps to 50 to 2000 ms, so y = 0.5 shows 1025ms; the label is empty while the trigger is 0.
    const juce::String text = trigger != 0.0f ? juce::String((int) (yPosition * 1950.0f + 50.0f)) + "ms" : "";
    timeLabel.setText(text, juce::dontSendNotification);
}

void TimeStopXYControlView::mouseDown(const juce::MouseEvent& event)
{
    // The base sees every press first; only a left press goes on to set the trigger.
    XYControlView::mouseDown(event);
    if (event.mods.isRightButtonDown())
        return;
    setTrigger(1.0f);
    refreshTimeLabel();
}

void TimeStopXYControlView::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
    {
        setTrigger(0.0f);
        // The position returns to 0 on release, so the read-out and the bend start from there at
        // the next press.
        xPosition = 0.0f;
        yPosition = 0.0f;
        refreshTimeLabel();
        repaint();
    }
    // Dragging ends on any release, right button included.
    isDragging = false;
}

void TimeStopXYControlView::resized()
{
    UIView::resized();
    // The icon is scaled to the view's height, so a new size drops it and paint rebuilds it.
    speedIconPath.clear();
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // On a 300 × 200 view, rows are 20 px high, columns 48 px wide and the margin 4.5 px, which
    // puts the holding label at y 175 and the time label 20 px above it.
    rowHeight = 0.1f * h;
    columnWidth = 0.16f * w;
    margin = 0.015f * w;
    timeLabel.setBounds(0, (int) (h - 2.0f * rowHeight - margin), (int) (2.0f * columnWidth), (int) rowHeight);
    holdingLabel.setBounds(0, (int) (h - rowHeight - margin), (int) (2.0f * columnWidth), (int) rowHeight);
    const juce::Font font = Krelix::getFontLight();
    timeLabel.setFont(font.withHeight(0.7f * rowHeight));
    holdingLabel.setFont(font.withHeight(0.8f * rowHeight));
}

void TimeStopXYControlView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float trigger = triggerValue();
    const float lineWidth = CommonLookAndFeel::getLineWidth();

    XYControlView::paint(g);

    if (isTriggerHolding)
        g.fillAll(juce::Colours::white.withAlpha(0.2f + 0.2f * (std::cos(0.4f * (float) frameCounter) + 1.0f)));

    // The centre square grows slightly, to h/3.4 instead of h/3.6, while the trigger is non-zero.
    const float side = trigger != 0.0f ? h / 3.4f : h / 3.6f;
    g.setColour(juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    g.fillRoundedRectangle((w - side) / 2.0f, (h - side) / 2.0f, side, side, 0.1f * side);

    // The curve's bend: a late fall for a pointer on the left, an early one on the right.
    if (trigger == 1.0f)
    {
        const float boxTop = h - rowHeight - margin;
        juce::Path indicator;
        // The path first traces the outline of the box in the bottom-left corner, one column wide
        // and one row high.
        indicator.startNewSubPath(margin, h - margin);
        indicator.lineTo(columnWidth + margin, h - margin);
        indicator.lineTo(columnWidth + margin, boxTop);
        indicator.lineTo(margin, boxTop);
        indicator.lineTo(margin, h - margin);
        // X from 0 to 1 maps to a bend of -4 to 4. x = 0 gives exponent 5, x = 0.5 a straight line
        // and x = 1 an exponent of 1/2.2 ≈ 0.45. Because u^exponent is measured downward from the
        // box top, a large exponent keeps the curve high until late.
        const float bend = (2.0f * xPosition - 1.0f) * 4.0f;
        const float exponent = bend > 0.0f ? 1.0f / (0.3f * bend + 1.0f) : 1.0f - bend;
        // Forty-one points run from the box's top-left corner to its bottom-right corner.
        for (int i = 0; i <= 40; ++i)
        {
            const float u = (float) i / 40.0f;
            indicator.lineTo(u * columnWidth + margin, boxTop + rowHeight * std::pow(u, exponent));
        }
        g.setColour(juce::Colours::white);
        g.strokePath(indicator, juce::PathStrokeType(1.5f * lineWidth, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    // The gauge shows the wedge of the icon from 12 o'clock over the speed's share of a turn.
    const juce::Graphics::ScopedSaveState state(g);
    // The clip set below ends with this paint, when the saved state goes out of scope.
    const float cx = (float) (getWidth() / 2);
    const float cy = (float) (getHeight() / 2);
    juce::Path wedge;
    wedge.startNewSubPath(cx, cy);
    // JUCE measures arc angles clockwise from 12 o'clock, so a speed of 0.25 uncovers the quarter
    // up to 3 o'clock, 0 hides the icon, and -1 sweeps a full turn the other way.
    wedge.addCentredArc(cx, cy, w / 2.0f, h / 2.0f, 0.0f, 0.0f, speed * juce::MathConstants<float>::twoPi, false);
    wedge.closeSubPath();
    g.reduceClipRegion(wedge);
    if (speedIconPath.isEmpty())
    {
        // A square of the view's height, at the top, centred across.
        speedIconPath = createSpeedIcon();
        speedIconPath.applyTransform(juce::AffineTransform::scale(0.01f * h).translated((w - h) / 2.0f, 0.0f));
    }
    // A grey view draws the icon at 40% opacity of the main colour.
    g.setColour(isGrey ? mainColour.withAlpha(0.4f) : mainColour);
    g.fillPath(speedIconPath);
}
