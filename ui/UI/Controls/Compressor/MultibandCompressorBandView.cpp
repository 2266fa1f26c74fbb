/*
 * Draws one band and turns pointer moves and drags into hovering and threshold changes. A
 * threshold at normalised value v sits at h·(1 − v) from the top, and the reverse mapping turns a
 * pointer height back into dB. paint reads the band-owned flags by reference, so flag changes show
 * at the next repaint. mouseDown picks the thresholds and starts a ThresholdDrag, mouseDrag feeds
 * it shares of the height measured from the bottom, and mouseUp ends it.
 */
#include "ui/UI/Controls/Compressor/MultibandCompressorBandView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Compressor/CompressorDrawing.h"

#include <cmath>

MultibandCompressorBandView::MultibandCompressorBandView(const DisplayFlags& flags)
    : upperFill(mainColour.darker(0.4f)), lowerFill(mainColour.brighter(0.4f)), flags(flags)
{
}

float MultibandCompressorBandView::normalizeDbValue(float decibels)
{
    return CompressorDrawing::normalizeDbValue(decibels);
}

float MultibandCompressorBandView::ratioToDbValue(float share)
{
    return CompressorDrawing::ratioToDbValue(share);
}

void MultibandCompressorBandView::paintZone(juce::Graphics& g, bool upper) const
{
    juce::RangedAudioParameter* threshold = upper ? upperThreshold : lowerThreshold;
    if (threshold == nullptr)
        return;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    const float y = h * (1.0f - normalizeDbValue(ThresholdDrag::valueOf(*threshold)));
    const float alpha = flags.thresholdsGrey ? greyFillAlpha : fillAlpha;
    g.setColour((upper ? upperFill : lowerFill).withAlpha(alpha));
    // The upper zone fills from the top down to its line, the lower zone from its line to the
    // bottom.
    g.fillRect(upper ? juce::Rectangle<float>(0.0f, 0.0f, w, y) : juce::Rectangle<float>(0.0f, y, w, h - y));

    const bool hovered = upper ? upperHovered : lowerHovered;
    g.setColour(juce::Colours::white.withAlpha(isGrey ? 0.5f : 1.0f));
    // The hovered threshold's line doubles in width, except while grey.
    g.drawLine(0.0f, y, w, y, hovered && !isGrey ? 2.0f * lineWidth : lineWidth);

    juce::RangedAudioParameter* ratio = upper ? upperRatio : lowerRatio;
    if (!flags.ratioLines || ratio == nullptr)
        return;
    const float r = ThresholdDrag::valueOf(*ratio);
    // A ratio of 0 or below has no spacing: no lines.
    if (!(r > 0.0f))
        return;
    // Lines step away from the threshold into its zone by the zone's height over the ratio. An
    // upper zone 100 px tall with ratio 4 gives a step of 25: lines sit 25, 50, 75 and 100 px
    // above the threshold, the fourth on the top edge and the other four beyond it.
    const float step = (upper ? y : h - y) / r;
    const float strongest = flags.thresholdsGrey ? 0.4f : 0.8f;
    for (int d = 1; d <= ratioLineCount; ++d)
    {
        const float at = upper ? y - (float) d * step : y + (float) d * step;
        // Each line fades with its distance: alpha 0.8, 0.4, 0.27 and so on, or half of each while
        // the thresholds are grey.
        g.setColour(Krelix::white.withAlpha(strongest / (float) d));
        g.drawLine(0.0f, at, w, at, 0.5f * CommonLookAndFeel::getRectLineWidth());
    }
}

void MultibandCompressorBandView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float lineWidth = CommonLookAndFeel::getLineWidth();
    if (flags.thresholdsShown)
    {
        if (flags.upperVisible)
            paintZone(g, true);
        if (flags.lowerVisible)
            paintZone(g, false);
    }
    // Bar and marker are centred and eight line widths wide. They sit over the zones and under the
    // frame, which is painted last.
    if (showsLevels && !isGrey)
    {
        const float barWidth = 8.0f * lineWidth;
        const float x = (w - barWidth) / 2.0f;
        const float bar = normalizeDbValue(barLevel);
        g.setColour(flags.peakGrey ? greyBarColour : barColour);
        g.fillRect(juce::Rectangle<float>(x, (1.0f - bar) * h, barWidth, bar * h));
        g.setColour(Krelix::orange.withAlpha(flags.peakGrey ? 0.5f : 1.0f));
        const float marker = normalizeDbValue(markerLevel);
        // The marker is a strip two line widths tall whose top edge is at the marker level.
        g.fillRect(juce::Rectangle<float>(x, (1.0f - marker) * h, barWidth, 2.0f * lineWidth));
    }
    CompressorDrawing::paintFrame(g, w, h, juce::Colours::white);
}

void MultibandCompressorBandView::thresholdsAt(float y, bool& upper, bool& lower) const
{
    const float h = (float) getHeight();
    // Converts the pointer height back to dB so the 3 dB margins compare in the thresholds' own
    // unit.
    const float level = ratioToDbValue(1.0f - y / h);
    const bool nearUpper = upperThreshold != nullptr && level >= ThresholdDrag::valueOf(*upperThreshold) - 3.0f;
    const bool nearLower =
        !nearUpper && lowerThreshold != nullptr && level <= ThresholdDrag::valueOf(*lowerThreshold) + 3.0f;
    // With upper at -20 dB and lower at -40 dB, a pointer at -22 dB takes the upper alone, one at
    // -38 dB the lower alone, and one at -30 dB both. Where the margins overlap the upper wins,
    // since nearLower requires !nearUpper.
    upper = nearUpper || !nearLower;
    lower = nearLower || !nearUpper;
}

void MultibandCompressorBandView::mouseMove(const juce::MouseEvent& event)
{
    if (getHeight() <= 0)
        return;
    bool upper = false, lower = false;
    thresholdsAt(event.position.y, upper, lower);
    // Repaints only when the hover pair changes, not on every move.
    if (upper == upperHovered && lower == lowerHovered)
        return;
    upperHovered = upper;
    lowerHovered = lower;
    repaint();
}

void MultibandCompressorBandView::mouseExit(const juce::MouseEvent&)
{
    if (!upperHovered && !lowerHovered)
        return;
    upperHovered = false;
    lowerHovered = false;
    repaint();
}

void MultibandCompressorBandView::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    const float h = (float) getHeight();
    bool upper = false, lower = false;
    // With zero height no threshold is chosen, so the drag begins with nothing to move.
    if (h > 0.0f)
        thresholdsAt(event.position.y, upper, lower);
    drag.begin(tree, h > 0.0f ? 1.0f - event.position.y / h : 0.0f,
               { upper ? upperThreshold : nullptr, lower ? lowerThreshold : nullptr }, upperThreshold, lowerThreshold);
}

void MultibandCompressorBandView::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || getHeight() <= 0)
        return;
    drag.moveTo(1.0f - event.position.y / (float) getHeight());
}

void MultibandCompressorBandView::mouseUp(const juce::MouseEvent&)
{
    // Clears the dragged list, so getDragged is empty once the button is released.
    drag.end();
}
