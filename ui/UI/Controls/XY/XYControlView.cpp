/*
 * Carries the pad's values two ways. Tree changes from any thread are parked by parameterChanged
 * in pendingX, pendingY and pendingRepaint. update, on the editor's tick, moves them into
 * xPosition and yPosition through updateLocation and repaints once. Pointer input goes the other
 * way: mouseDown opens an undo step, processEvent turns the pointer into positions and writes them
 * through updateValue, and mouseUp returns to the rest point unless hold is set. paint draws from
 * the positions alone, so a tree value shows only after the next tick.
 */
#include "ui/UI/Controls/XY/XYControlView.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <algorithm>

namespace
{
// A fill's alpha from a pad position; the colour rejects anything outside 0 to 1.
float alphaFor(float position)
{
    // Example: 0.5 gives 0.35 and 1 gives 0.7; the cap at 1 only bites above about 1.43, and zero
    // or a negative position gives a fully transparent fill.
    return position > 0.0f ? std::min(0.7f * position, 1.0f) : 0.0f;
}
} // namespace

// An ID that matches neither axis only asks for a repaint; this includes every ID when both
// settings are null.
void XYControlView::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Compared without building a string: this may run on the audio thread.
    if (xSettings != nullptr && parameterID == xSettings->identifier.c_str())
        pendingX.store(newValue);
    else if (ySettings != nullptr && parameterID == ySettings->identifier.c_str())
        pendingY.store(newValue);
    else
        pendingRepaint.store(true, std::memory_order_release);
}

void XYControlView::takePendingValues()
{
    // The exchange reads and clears in one step, so a request stored after it stays set for the
    // next tick; acquire pairs with the release store in parameterChanged.
    if (pendingRepaint.exchange(false, std::memory_order_acquire))
        needsRepaint = true;
    float value = 0.0f;
    // value is reused for both axes; a taken value still asks for a repaint even when
    // updateLocation returns early on null settings.
    if (pendingX.take(value))
    {
        updateLocation(value, &xPosition, xSettings);
        needsRepaint = true;
    }
    if (pendingY.take(value))
    {
        updateLocation(value, &yPosition, ySettings);
        needsRepaint = true;
    }
}

void XYControlView::update()
{
    takePendingValues();
    // needsRepaint also collects requests from mouseEnter, mouseExit and the owning container, so
    // several causes give one repaint per tick.
    if (!needsRepaint)
        return;
    repaint();
    needsRepaint = false;
}

void XYControlView::updateLocation(float value, float* position, ParameterSettings* settings)
{
    if (settings == nullptr)
        return;
    // Example: an axis from -12 to 12 with value 6 gives 18 / 24 = 0.75; a zero-width range puts
    // the point at 0 instead of dividing by zero.
    const float range = settings->maximum - settings->minimum;
    *position = range != 0.0f ? (value - settings->minimum) / range : 0.0f;
}

void XYControlView::updateValue(float position, juce::RangedAudioParameter* hostParameter, ParameterSettings* settings)
{
    // Does nothing before attach or for an unbound axis.
    if (hostParameter == nullptr || settings == nullptr || valueTreeState == nullptr)
        return;
    // The inverse of updateLocation: position 0.75 on an axis from -12 to 12 writes 6.
    ParameterSetter::setByUser(*valueTreeState, *hostParameter,
                               settings->minimum + position * (settings->maximum - settings->minimum), false);
}

void XYControlView::initCurrentValues()
{
    // Takes the host parameter's normalised 0-to-1 value straight as the position, without going
    // through the axis's settings.
    if (xHostParameter != nullptr)
        xPosition = xHostParameter->getValue();
    if (yHostParameter != nullptr)
        yPosition = yHostParameter->getValue();
}

void XYControlView::setHold(bool shouldHold)
{
    hold = shouldHold;
    // Switching on only sets the flag; switching off moves the point and writes both parameters at
    // once.
    if (hold)
        return;
    xPosition = restX;
    yPosition = restY;
    writeRestValues();
}

void XYControlView::writeRestValues()
{
    // Example: a rest point of 0.5 on an axis from 0 to 100 writes 50.
    if (xHostParameter != nullptr && xSettings != nullptr)
        ParameterSetter::assign(*xHostParameter, xSettings->minimum + restX * (xSettings->maximum - xSettings->minimum));
    if (yHostParameter != nullptr && ySettings != nullptr)
        ParameterSetter::assign(*yHostParameter, ySettings->minimum + restY * (ySettings->maximum - ySettings->minimum));
}

void XYControlView::mouseEnter(const juce::MouseEvent&)
{
    isMouseOver = true;
    // The handle grows from 12 to 14 line widths under the pointer, so entering and leaving ask
    // for a repaint at the next tick.
    needsRepaint = true;
}

void XYControlView::mouseExit(const juce::MouseEvent&)
{
    isMouseOver = false;
    needsRepaint = true;
}

void XYControlView::mouseDown(const juce::MouseEvent& event)
{
    // A right press neither starts a drag nor writes values.
    if (event.mods.isRightButtonDown())
        return;
    // One step per press, so the whole drag and the release's return to rest fall into the same
    // undo step.
    if (valueTreeState != nullptr)
        ParameterSetter::beginNewStep(*valueTreeState);
    // Set before processEvent, which ignores events outside a drag.
    isDragging = true;
    processEvent(event);
}

void XYControlView::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    processEvent(event);
}

void XYControlView::processEvent(const juce::MouseEvent& event)
{
    // A drag begun by a right press never set isDragging, and a zero size would divide by zero
    // below.
    if (!isDragging || getWidth() <= 0 || getHeight() <= 0)
        return;
    // Example: on a 200 x 100 pad a pointer at (50, 25) gives x 0.25 and y 0.75, since y counts up
    // from the bottom; points past the edges clamp to 0 or 1.
    xPosition = juce::jlimit(0.0f, 1.0f, (float) event.x / (float) getWidth());
    yPosition = juce::jlimit(0.0f, 1.0f, 1.0f - (float) event.y / (float) getHeight());
    updateValue(xPosition, xHostParameter, xSettings);
    updateValue(yPosition, yHostParameter, ySettings);
    repaint();
}

void XYControlView::mouseUp(const juce::MouseEvent& event)
{
    // A right release leaves the point where it is; a left release without hold goes back to the
    // rest point.
    if (!event.mods.isRightButtonDown() && !hold)
    {
        xPosition = restX;
        yPosition = restY;
        updateValue(xPosition, xHostParameter, xSettings);
        updateValue(yPosition, yHostParameter, ySettings);
        repaint();
    }
    // Cleared for any button, so a further drag needs a new left press.
    isDragging = false;
}

void XYControlView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    // The tint and handle show only during a drag unless showOnlyWhileDragging is off; the border
    // is drawn in either case.
    if (!showOnlyWhileDragging || isDragging)
    {
        if (fillBackground)
        {
            // The main colour follows X, then white laid over it follows Y, so each axis tints the
            // pad on its own.
            g.fillAll(mainColour.withAlpha(alphaFor(xPosition)));
            g.fillAll(juce::Colours::white.withAlpha(alphaFor(yPosition)));
        }
        if (showHandle)
        {
            // Example: a line width of 2 gives a 24-pixel handle, 28 under the pointer.
            const float diameter = lineWidth * (isMouseOver ? 14.0f : 12.0f);
            const float r = diameter / 2.0f;
            // Kept inside the view; a view narrower than the handle centres it.
            const float cx = juce::jlimit(std::min(r, w / 2.0f), std::max(w - r, w / 2.0f), xPosition * w);
            const float cy = juce::jlimit(std::min(r, h / 2.0f), std::max(h - r, h / 2.0f), (1.0f - yPosition) * h);
            if (!fillBackground)
            {
                // Without the tint, a faint crosshair through the handle's centre marks the point.
                g.setColour(juce::Colours::white.withAlpha(0.3f));
                g.fillRect(cx - lineWidth / 2.0f, 0.0f, lineWidth, h);
                g.fillRect(0.0f, cy - lineWidth / 2.0f, w, lineWidth);
            }
            g.setColour(juce::Colours::white);
            g.fillEllipse(cx - r, cy - r, diameter, diameter);
            g.setColour(mainColour);
            // The inner disc at 0.9 of the diameter leaves a white ring 0.05 of the diameter wide.
            g.fillEllipse(cx - 0.45f * diameter, cy - 0.45f * diameter, 0.9f * diameter, 0.9f * diameter);
        }
    }
    g.setColour(juce::Colours::white);
    // The border is drawn last, over the tint and handle.
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), CommonLookAndFeel::getRectLineWidth());
}
