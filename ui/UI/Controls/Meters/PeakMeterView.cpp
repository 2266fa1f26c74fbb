/*
 * Keeps the last values and the last stereo flag so the tick repaints only on a change, and gives
 * each channel a column of the view. paint fills each channel's background, pulsing while waiting,
 * and then draws the bar from barBounds, whose shape follows the decibel, symmetric, up and
 * horizontal flags.
 */
#include "ui/UI/Controls/Meters/PeakMeterView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <cmath>

namespace
{
// dB + 100 to the share of the bar left empty from the top: 0 at full scale, 1 at -53.3 dB and
// below.
double decibelLevel(float v)
{
    // For example, v = 80 (-20 dB) gives (60 / -80 + 1) * 1.5 = 0.375, and v = 120 clamps to 0.
    return juce::jlimit(0.0, 1.0, (((double) v - 20.0) / -80.0 + 1.0) * 1.5);
}
} // namespace

void PeakMeterView::setIsWaiting(bool isWaiting)
{
    waiting = isWaiting;
    // Restarts the pulse at its brightest point, since cos(0) gives alpha 0.6.
    waitingCounter = 0;
}

void PeakMeterView::update()
{
    bool changed = false;
    // Switching between mono and stereo changes the layout, so it repaints even when no value
    // moved.
    if (isStereo != lastStereo)
    {
        lastStereo = isStereo;
        changed = true;
    }
    if (values.exists())
    {
        // Only the channels on show are compared; in mono the second value is never read.
        for (int i = 0; i < (isStereo ? 2 : 1); ++i)
        {
            const float value = values.value((size_t) i);
            // A NaN never equals itself: it always counts as a change.
            if (!(value == lastValues[i]))
            {
                lastValues[i] = value;
                changed = true;
            }
        }
    }
    // The counter drives the waiting pulse. It also advances on ordinary changes, but only the
    // waiting background reads it.
    if (changed || waiting)
    {
        repaint();
        ++waitingCounter;
    }
}

juce::Rectangle<float> PeakMeterView::channelBounds(int channel) const
{
    const int count = isStereo ? 2 : 1;
    const float width = (float) getWidth();
    // With forceAdapt, vertical bars share int(0.6 w), centred. For example, w = 50 in stereo with
    // a line width of 1 gives a used width of 30, a gap of 2, and bars 14 wide at x = 10 and x =
    // 26.
    const float used = !isHorizontal && forceAdapt ? (float) (int) (width * 0.6f) : width;
    const float gap = 2.0f * CommonLookAndFeel::getLineWidth();
    const float barWidth = (used - (float) (count - 1) * gap) / (float) count;
    const float x = (float) (int) ((width - used) / 2.0f) + (float) channel * (gap + barWidth);
    return { x, 0.0f, barWidth, (float) getHeight() };
}

juce::Rectangle<float> PeakMeterView::barBounds(int channel, float v) const
{
    const juce::Rectangle<float> area = channelBounds(channel);
    const float x = area.getX();
    const float barWidth = area.getWidth();
    const float height = area.getHeight();
    double level = 0.0;
    // Linear values are clamped to 0 to 1, or to -1 to 1 when symmetric, so 1.4 draws as 1.
    if (isDecibel)
        level = decibelLevel(v);
    else
        level = juce::jlimit(isSymmetric ? -1.0 : 0.0, 1.0, (double) v);
    // A NaN level has no bar to draw.
    if (std::isnan(level))
        return {};
    const float l = (float) level;
    // Horizontal bars skip the symmetric and up layouts and grow right by l of the channel's
    // width.
    if (isHorizontal)
        return { x, 0.0f, barWidth * l, height };
    // Symmetric bars grow from the centre line, up for positive values and down for negative ones,
    // each at most half the height. For example, -0.5 on 80 px covers 40 to 60.
    if (isSymmetric)
        return l > 0.0f ? juce::Rectangle<float>(x, height / 2.0f - l * height / 2.0f, barWidth, l * height / 2.0f)
                        : juce::Rectangle<float>(x, height / 2.0f, barWidth, -l * height / 2.0f);
    // The bar starts l of the height down and runs to the bottom. For example, l = 0.375 on 80 px
    // leaves 30 px above a 50 px bar.
    if (isUp)
        return { x, l * height, barWidth, (1.0f - l) * height };
    return { x, 0.0f, barWidth, l * height };
}

void PeakMeterView::paint(juce::Graphics& g)
{
    const int count = isStereo ? 2 : 1;
    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<float> area = channelBounds(i);
        // The waiting pulse swings alpha between 0.2 and 0.6 as the tick count grows, with one
        // cycle taking about 393 ticks.
        if (waiting)
            g.setColour(juce::Colours::white.withAlpha(
                (float) ((std::cos((double) waitingCounter * 0.016) + 1.0) * 0.2 + 0.2)));
        else
            g.setColour(mainColour.withAlpha(0.15f));
        g.fillRect(area);

        // A channel with no value in the slot keeps only its background.
        if (!values.exists() || (size_t) i >= values.size())
            continue;
        // A greyed meter draws its bar at 40% alpha.
        g.setColour(isGrey ? mainColour.withAlpha(0.4f) : mainColour);
        g.fillRect(barBounds(i, values.value((size_t) i)));
    }
}
