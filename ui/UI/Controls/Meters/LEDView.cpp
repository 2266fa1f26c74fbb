/*
 * Holds one brightness per light and refreshes them on the editor tick from the feedback slot. It
 * either copies each value or treats positive values as triggers that flash and then decay. paint
 * draws the lights as a centred column of circles, one per equal cell.
 */
#include "ui/UI/Controls/Meters/LEDView.h"

#include <algorithm>
#include <cmath>

LEDView::LEDView()
{
    setLEDCount(1);
}

void LEDView::setLEDCount(int count)
{
    // A negative count is taken as zero, and assign also resets every light to dark.
    const size_t size = (size_t) std::max(count, 0);
    levels.assign(size, 0.0f);
}

void LEDView::update()
{
    if (!source.exists())
        return;
    bool changed = false;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        float& level = levels[i];
        if (!trigMode)
        {
            const float value = source.value(i);
            // A NaN never equals itself: it always counts as a change.
            if (!(level == value))
                changed = true;
            level = value;
            continue;
        }
        // A positive value is a trigger, taken out of the slot.
        const float trigger = source.takeTrigger(i);
        // A dark light with no trigger has nothing to update and is skipped.
        if (!(level > 0.0f) && !(trigger > 0.0f))
            continue;
        // The fade is faster than the knob's dot and clamped at 0. From 1 it drops by 0.12 to
        // 0.88; from 0.5 the step of about 0.68 takes it straight to 0.
        if (trigger > 0.0f)
            level = trigger;
        else
            level = std::max(level + (1.2f - std::pow(level, 4.0f)) * -0.6f, 0.0f);
        changed = true;
    }
    if (changed)
        repaint();
}

void LEDView::paint(juce::Graphics& g)
{
    const int count = (int) levels.size();
    if (count < 1)
        return;
    const float width = (float) getWidth();
    const float cell = (float) getHeight() / (float) count;
    // Each light fits its cell's height but is never wider than 60% of the view. For example, 4
    // lights in a 20 by 100 view give cells of 25, a diameter of 12 and an inset of 6.5.
    const float diameter = std::min(0.6f * width, cell);
    const float inset = (cell - diameter) / 2.0f;
    for (int i = 0; i < count; ++i)
    {
        // Alpha is 0.4 for a dark light and full at level 1.
        g.setColour(mainColour.withAlpha(juce::jlimit(0.0f, 1.0f, levels[(size_t) i] * 0.6f + 0.4f)));
        g.fillEllipse((width - diameter) / 2.0f, (float) i * cell + inset, diameter, diameter);
    }
}
