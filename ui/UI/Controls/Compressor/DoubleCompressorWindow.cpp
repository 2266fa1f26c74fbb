/*
 * Draws a compressor and expander curve with an upper and a lower knee, and lets a vertical drag
 * move both thresholds through a ThresholdDrag. update copies the thresholds, slopes, knee, level
 * and lower-part visibility into shown fields and repaints on a change; paint and curve read only
 * those fields. Press, drag and release map to the drag's begin, moveTo and end, with the vertical
 * position given as a share from 0 at the bottom to 1 at the top.
 */
#include "ui/UI/Controls/Compressor/DoubleCompressorWindow.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Compressor/CompressorDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float range = CompressorDrawing::decibelRange;

float plainValue(const juce::RangedAudioParameter* parameter)
{
    // A missing threshold reads as 0 dB, the top of the square.
    return parameter != nullptr ? ThresholdDrag::valueOf(*parameter) : 0.0f;
}
} // namespace

float DoubleCompressorWindow::normalizeDbValue(float decibels)
{
    return CompressorDrawing::normalizeDbValue(decibels);
}

float DoubleCompressorWindow::ratioToDbValue(float share)
{
    return CompressorDrawing::ratioToDbValue(share);
}

void DoubleCompressorWindow::update()
{
    bool changed = false;
    // A NaN never equals itself: it always counts as a change.
    const auto take = [&changed](auto& shown, auto value) {
        if (!(shown == value))
        {
            shown = value;
            changed = true;
        }
    };
    take(shownUpper, plainValue(upper));
    take(shownSlopeAbove, slopeAbove);
    take(shownLower, plainValue(lower));
    take(shownSlopeBelow, slopeBelow);
    // The owner's buffer, when set, takes precedence over the record's first value; with neither,
    // the shown level keeps its last value.
    if (ownerLevel != nullptr)
        take(shownLevel, *ownerLevel);
    else if (level.exists())
        take(shownLevel, level.value(0));
    take(shownKnee, knee);
    take(shownLowerVisible, lowerVisible);
    if (changed)
        repaint();
}

juce::Path DoubleCompressorWindow::curve() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Without its lower part the curve runs along the diagonal up to the upper knee.
    const float b = shownLowerVisible ? (shownLower + range) / range : 0.0f;
    const float sb = shownLowerVisible ? shownSlopeBelow : 1.0f;
    const float sa = shownSlopeAbove;
    const float a = (shownUpper + range) / range;
    const float k = shownKnee / range;
    const float m = (a + b) / 2.0f;
    juce::Path p;
    // Below the lower threshold the slope is sb: with b = 0.25 and sb = 0.5 the line starts at
    // height 0.125 and reaches 0.25 at the threshold.
    p.startNewSubPath(0.0f, h - b * h * (1.0f - sb));
    p.lineTo((b - k) * w, (1.0f - b + sb * k) * h);
    // The knees stop at the midpoint between the thresholds.
    p.quadraticTo(b * w, (1.0f - b) * h, CompressorDrawing::clipLow((b + k) * w, m * w),
                  CompressorDrawing::clipHigh((1.0f - b - k) * h, (1.0f - m) * h));
    // Between the two knees the line lies on the diagonal, with output equal to input.
    p.lineTo(CompressorDrawing::clipHigh((a - k) * w, m * w), CompressorDrawing::clipLow((1.0f - a + k) * h, (1.0f - m) * h));
    p.quadraticTo(a * w, (1.0f - a) * h, (a + k) * w, ((1.0f - a) - sa * k) * h);
    // Above the upper threshold the slope is sa: at the right edge the height is a + (1 − a) × sa,
    // so a = 0.75 and sa = 0.5 give 0.875.
    p.lineTo(w, (1.0f - a) * (1.0f - sa) * h);
    return p;
}

double DoubleCompressorWindow::bandShare() const
{
    // Example: a level of −30 dB gives 30 / −60 + 1 = 0.5, so a share of 0.5; 0 dB gives a share
    // of 1 and −60 dB a share of 0.
    return 1.0 - juce::jlimit(0.0, 1.0, ((double) shownLevel + range) / -range + 1.0);
}

void DoubleCompressorWindow::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Grey dims the frame and the diagonal to 40% and the curve to 50%.
    const juce::Colour frame = juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f);
    CompressorDrawing::paintDiagonal(g, w, h, frame);
    // A ratio of 0 set by the owner gives an infinite slope: such a curve has no place on screen.
    if (!std::isfinite(shownSlopeAbove) || !std::isfinite(shownSlopeBelow) || !std::isfinite(shownKnee)
        || !std::isfinite(shownUpper) || !std::isfinite(shownLower))
    {
        CompressorDrawing::paintFrame(g, w, h, frame);
        return;
    }
    const juce::Path line = curve();
    g.setColour(isGrey ? mainColour.withAlpha(0.5f) : mainColour);
    g.strokePath(line, juce::PathStrokeType(CommonLookAndFeel::getLineWidth()));
    // Without a level the band would read as a full-scale 0 dB: none is drawn.
    const bool band = (ownerLevel != nullptr || level.exists()) && (peakViewShown == nullptr || *peakViewShown);
    // A null peakViewShown pointer counts as shown; a hidden band is passed as a share of 0, which
    // paintFrameAndBand does not fill.
    CompressorDrawing::paintFrameAndBand(g, line, w, h, frame, band ? bandShare() : 0.0, mainColour);
}

void DoubleCompressorWindow::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    const float h = (float) getHeight();
    // Both thresholds, wherever the press lands.
    drag.begin(tree, h > 0.0f ? 1.0f - event.position.y / h : 0.0f,
               h > 0.0f ? std::vector<juce::RangedAudioParameter*> { upper, lower }
                        : std::vector<juce::RangedAudioParameter*> {},
               upper, lower);
}

void DoubleCompressorWindow::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || getHeight() <= 0)
        return;
    // Positions above or below the window give shares outside 0 to 1, and these are passed on
    // unclamped.
    drag.moveTo(1.0f - event.position.y / (float) getHeight());
}

void DoubleCompressorWindow::mouseUp(const juce::MouseEvent&)
{
    // Runs on every release, including that of a right press.
    drag.end();
}
