/*
 * Lays out three cursor components over the sample according to their values, and paints the
 * loop's crossfade zone and the zoom anchor line beneath them. Values arrive through the setters.
 * A dragged cursor reports through onValueChanged, which passes the value to the delegate and lays
 * out again. The cursor actually moves only when setStart, setEnd or setLoopStart is called with
 * the new value.
 */
#include "ui/UI/Controls/Sample/SampleControlView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Sample/SampleControlViewDelegate.h"

SampleControlView::SampleControlView(SampleControlViewDelegate* delegate) : delegate(delegate)
{
    setInterceptsMouseClicks(false, true);
    const juce::Colour colours[cursorCount] = { Krelix::red, Krelix::yellow, Krelix::orange };
    const int types[cursorCount] = { SampleCursor::anchoredLeft, SampleCursor::anchoredRight, SampleCursor::anchoredLeft };
    for (int i = 0; i < cursorCount; ++i)
    {
        cursors[(size_t) i] = std::make_unique<SampleCursor>(types[i], i, this);
        cursors[(size_t) i]->mainColour = colours[i];
    }
    // The start cursor in front.
    addChildComponent(*cursors[loopStartCursor]);
    addAndMakeVisible(*cursors[endCursor]);
    addAndMakeVisible(*cursors[startCursor]);
}

void SampleControlView::setTouchPosition(float anchor)
{
    zoomAnchor = anchor;
    repaint();
}

void SampleControlView::setIsInteracting(bool isInteracting)
{
    interacting = isInteracting;
    repaint();
}

void SampleControlView::setStart(float value)
{
    cursors[startCursor]->setValue(value);
    // Only a new layout here: the painted zone depends on loop start and end, not on start.
    resized();
}

void SampleControlView::setEnd(float value)
{
    cursors[endCursor]->setValue(value);
    resized();
    repaint();
}

void SampleControlView::setLoopStart(float value)
{
    cursors[loopStartCursor]->setValue(value);
    resized();
    repaint();
}

void SampleControlView::setIsLooping(bool isLooping)
{
    looping = isLooping;
    cursors[loopStartCursor]->setVisible(looping);
    repaint();
}

void SampleControlView::setCrossfade(float newCrossfade)
{
    crossfade = newCrossfade;
    repaint();
}

void SampleControlView::onValueChanged(int cursor, float value)
{
    if (delegate != nullptr)
    {
        if (cursor == startCursor)
            delegate->onStartValueChanged(value);
        else if (cursor == endCursor)
            delegate->onEndValueChanged(value);
        else if (cursor == loopStartCursor)
            delegate->onLoopStartValueChanged(value);
    }
    resized();
    repaint();
}

void SampleControlView::resized()
{
    const float width = (float) getWidth();
    const float cursorPixels = cursorWidth * CommonLookAndFeel::getLineWidth();
    for (const std::unique_ptr<SampleCursor>& cursor : cursors)
    {
        // An anchoredRight cursor sits to the left of its value so that its right edge marks it:
        // width 700, value 0.5 and a 7-pixel cursor give 343 to 350.
        const float x = width * cursor->getValue() - (cursor->getType() == SampleCursor::anchoredRight ? cursorPixels : 0.0f);
        cursor->setBounds((int) x, 0, (int) cursorPixels, getHeight());
    }
}

void SampleControlView::paint(juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    if (looping)
    {
        const float a = cursors[loopStartCursor]->getValue();
        const float b = cursors[endCursor]->getValue();
        // The zone's top edge is inset by the fade on each side: width 1000, a loop from 0.2 to
        // 0.6 and crossfade 0.5 give a fade of 100, a bottom from 200 to 600 and a top from 300 to
        // 500; crossfade 1 brings the top down to a single point.
        const float fade = width * (b - a) * 0.5f * crossfade;
        juce::Path zone;
        zone.startNewSubPath(a * width, height);
        zone.lineTo(b * width, height);
        zone.lineTo(b * width - fade, 0.0f);
        zone.lineTo(a * width + fade, 0.0f);
        zone.closeSubPath();
        g.setColour(Krelix::blue.withAlpha(0.2f));
        g.fillPath(zone);
    }
    if (interacting)
    {
        g.setColour(Krelix::orange);
        g.drawLine(width * zoomAnchor, 0.0f, width * zoomAnchor, height, CommonLookAndFeel::getLineWidth());
    }
}
