/*
 * Hosts the curve component over the whole area inside the margins, and repaints once at the next
 * tick after the delay time actually changes.
 */
#include "ui/UI/Controls/Oscilloscopes/MultiOscilloscopeContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

MultiOscilloscopeContainer::MultiOscilloscopeContainer(ParameterUI* parameter, std::string title)
    : UIContainer(parameter, std::move(title))
{
    addAndMakeVisible(curves);
    updatesOnTimer = true;
}

void MultiOscilloscopeContainer::setDelayTime(float time)
{
    // Setting the same time again raises no flag and so costs no repaint.
    if (time == curves.getDelayTime())
        return;
    curves.setDelayTime(time);
    needsRepaint = true;
}

void MultiOscilloscopeContainer::update()
{
    if (!needsRepaint)
        return;
    repaint();
    // The flag is lowered after asking for the repaint, so one change gives one repaint.
    needsRepaint = false;
}

void MultiOscilloscopeContainer::resized()
{
    // The picture takes the title's place too.
    const float left = getLeftMargin();
    const float top = getTopMargin();
    curves.setBounds((int) left, (int) top, (int) ((float) getWidth() - left - getRightMargin()),
                     (int) ((float) getHeight() - top - getBottomMargin()));
}
