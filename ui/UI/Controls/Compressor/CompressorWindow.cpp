/*
 * Draws a compressor's static curve from five display values and turns drags into changes of two
 * host parameters. update copies the record into shown and repaints on a change; paint and curve
 * read only shown, so what is drawn matches the last tick. A press begins a new undo step and
 * records the start values, and each drag event sets both parameters from those start values plus
 * the offset.
 */
#include "ui/UI/Controls/Compressor/CompressorWindow.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Compressor/CompressorDrawing.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <cmath>

void CompressorWindow::update()
{
    // Without the full record, shown stays all zero.
    if (values.size() < valueCount)
        return;
    bool changed = false;
    for (size_t i = 0; i < valueCount; ++i)
    {
        const float value = values.value(i);
        // A NaN never equals itself: it always counts as a change.
        if (!(value == shown[i]))
        {
            shown[i] = value;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

juce::Path CompressorWindow::curve() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float range = CompressorDrawing::decibelRange;
    // g is the makeup gain in pixels; it is subtracted from every y, so a positive gain lifts the
    // whole curve.
    const float g = shown[MakeupGain] * h / range;
    // t is the threshold as a share of the square: −30 dB gives 0.5.
    const float t = (shown[Threshold] + range) / range;
    const float k = shown[Knee] / range;
    const float s = shown[Slope];
    juce::Path p;
    p.startNewSubPath(0.0f, h - g);
    p.lineTo((t - k) * w, (1.0f - (t - k)) * h - g);
    p.quadraticTo(t * w, (1.0f - t) * h - g, (t + k) * w, ((1.0f - t) - s * k) * h - g);
    // Example: on a 120 by 120 square with threshold −30 dB, knee 0, slope 0.5 and no gain, the
    // path runs from (0, 120) to (60, 60) and on to (120, 30), which means 0 dB in and −15 dB out.
    p.lineTo(w, (1.0f - t) * (1.0f - s) * h - g);
    return p;
}

double CompressorWindow::bandShare() const
{
    // Example: a level of 20 gives 1.5 × 1 = 1.5, clamped to 1, so a share of 0; a level of 60
    // gives 1.5 × 0.5 = 0.75, so a share of 0.25; a level of 100 gives 0, so a share of 1.
    return 1.0 - juce::jlimit(0.0, 1.0, 1.5 * (((double) shown[Level] - 20.0) / -80.0 + 1.0));
}

void CompressorWindow::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The diagonal is drawn before the finiteness check, so it shows even when the curve cannot be
    // drawn.
    CompressorDrawing::paintDiagonal(g, w, h, juce::Colours::white);
    // A value that is not finite would put points at no place on the screen.
    if (!std::isfinite(shown[Threshold]) || !std::isfinite(shown[Slope]) || !std::isfinite(shown[Knee])
        || !std::isfinite(shown[MakeupGain]))
    {
        CompressorDrawing::paintFrame(g, w, h, juce::Colours::white);
        return;
    }
    const juce::Path line = curve();
    g.setColour(mainColour);
    g.strokePath(line, juce::PathStrokeType(CommonLookAndFeel::getLineWidth()));
    // The band is clipped to the area below the curve just stroked.
    CompressorDrawing::paintFrameAndBand(g, line, w, h, juce::Colours::white, bandShare(), mainColour);
}

void CompressorWindow::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // Each press begins its own undo step; the drag events then add to it.
    if (tree != nullptr)
        ParameterSetter::beginNewStep(*tree);
    mouseDownPosition = event.getPosition();
    if (first != nullptr)
        firstAtMouseDown = first->getValue();
    if (second != nullptr)
        secondAtMouseDown = second->getValue();
}

void CompressorWindow::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || tree == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    const juce::Point<int> by = event.getPosition() - mouseDownPosition;
    const float diagonal = std::sqrt((float) (getWidth() * getWidth() + getHeight() * getHeight()));
    const float dx = (float) by.x;
    const float dy = (float) by.y;
    // A whole diagonal covers the first parameter's range, half of one the second's.
    if (first != nullptr)
        ParameterSetter::setByUser(*tree, *first, first->convertFrom0to1(firstAtMouseDown + 0.7071f * (dx - dy) / diagonal),
                                   false);
    if (second != nullptr)
        ParameterSetter::setByUser(*tree, *second,
                                   second->convertFrom0to1(secondAtMouseDown + 0.7071f * (dx + dy) / (0.5f * diagonal)),
                                   false);
}
