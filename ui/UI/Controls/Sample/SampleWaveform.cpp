/*
 * Draws one channel as an 800-point outline of the visible window. A new buffer, window or
 * direction reruns processSampleData, which maps each point to a sample position and fills either
 * interpolated values or block minima and maxima. Any change that alters the shape also marks the
 * outline path to be rebuilt. Marker moves only ask for a repaint. update turns that request into
 * one repaint per tick. paint rebuilds the path only when it is marked, draws it in grey, then
 * draws it again clipped to the marker span with a blue and white gradient.
 */
#include "ui/UI/Controls/Sample/SampleWaveform.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <algorithm>
#include <cmath>

SampleWaveform::SampleWaveform()
    : positions(displayPointCount, 0.0f), maximum(displayPointCount, 0.0f), minimum(displayPointCount, 0.0f)
{
    setInterceptsMouseClicks(false, false);
}

void SampleWaveform::changed()
{
    repaintNeeded = true;
    outlineDirty = true;
}

void SampleWaveform::updateSampleBuf(const float* newSamples, unsigned long count)
{
    // A zero count counts as no samples even when a pointer is given.
    samples = count > 0 ? newSamples : nullptr;
    sampleCount = samples != nullptr ? count : 0;
    if (samples == nullptr)
    {
        // Zeroed so that paint draws a flat line at the middle, since processSampleData returns
        // early without samples.
        std::fill(maximum.begin(), maximum.end(), 0.0f);
        std::fill(minimum.begin(), minimum.end(), 0.0f);
    }
    processSampleData();
    changed();
}

void SampleWaveform::updateWindow(float start, float end)
{
    windowStart = start;
    windowEnd = end;
    processSampleData();
    changed();
}

void SampleWaveform::setReverse(bool reversed)
{
    reverse = reversed;
    processSampleData();
    changed();
}

void SampleWaveform::setAmplitudeFactor(float factor)
{
    amplitudeFactor = factor;
    changed();
}

void SampleWaveform::setStart(float start)
{
    startMarker = start;
    repaintNeeded = true;
}

void SampleWaveform::setEnd(float end)
{
    endMarker = end;
    repaintNeeded = true;
}

void SampleWaveform::update()
{
    if (!repaintNeeded)
        return;
    repaintNeeded = false;
    repaint();
}

void SampleWaveform::resized()
{
    outlineDirty = true;
    repaint();
}

void SampleWaveform::processSampleData()
{
    if (samples == nullptr || sampleCount == 0)
        return;
    const size_t n = (size_t) sampleCount;
    const float count = (float) sampleCount;
    // Example: 1,000,000 samples with the window at 0 to 0.1 give 100,000 visible samples, so 125
    // per point.
    const float perPoint = (windowEnd - windowStart) * count / (float) displayPointCount;
    if (reverse)
        SignalProcessing::ramp((1.0f - windowStart) * count, -perPoint, positions.data(), displayPointCount);
    else
        SignalProcessing::ramp(windowStart * count, perPoint, positions.data(), displayPointCount);

    // Fewer than two samples a point, for example a window of 0.001 giving 1.25, reads one
    // interpolated value per point into maximum instead of a block range.
    lineMode = perPoint < 2.0f;
    if (lineMode)
    {
        SignalProcessing::tableRead(positions.data(), samples, n, maximum.data(), displayPointCount);
        return;
    }
    // The block is at least two samples and never more than the sample holds; a fractional share
    // is cut, so 2.7 gives 2.
    const size_t block = std::min(n, std::max<size_t>(2, (size_t) perPoint));
    for (size_t i = 0; i < displayPointCount; ++i)
    {
        // Reversed, a point's block ends just below its position. Positions in float can land a
        // sample past either end of the sample: the block is kept inside it.
        const double position = std::floor((double) positions[i]) - (reverse ? (double) block : 0.0);
        // Example: with 1000 samples and a block of 2, a position of -1 reads from 0 and a
        // position of 999 reads from 998.
        const size_t first = (size_t) std::clamp(position, 0.0, (double) (n - block));
        SignalProcessing::minMax(samples + first, &minimum[i], &maximum[i], block);
    }
}

void SampleWaveform::paint(juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float middle = 0.5f * height;
    if (outlineDirty)
    {
        outlineDirty = false;
        outline.clear();
        const float amplitude = middle * amplitudeFactor;
        // The component spans the whole sample, so point 0 lies at the window's share of the
        // width. A width of 8000 with a window of 0.25 to 0.5 gives left at 2000 and a step of
        // 2.5.
        const float left = windowStart * width;
        const float step = (windowEnd - windowStart) * width / (float) displayPointCount;
        outline.startNewSubPath(left, middle - maximum[0] * amplitude);
        for (size_t i = 1; i < displayPointCount; ++i)
            outline.lineTo(left + (float) i * step, middle - maximum[i] * amplitude);
        // The envelope runs left to right along the maxima, then back along the minima, and is
        // closed to fill. In line mode the path stays open and is only stroked.
        if (!lineMode)
        {
            for (size_t i = displayPointCount; i-- > 0;)
                outline.lineTo(left + (float) i * step, middle - minimum[i] * amplitude);
            outline.closeSubPath();
        }
    }
    const juce::PathStrokeType stroke(CommonLookAndFeel::getLineWidth());
    g.setColour(juce::Colours::darkgrey);
    if (!lineMode)
        g.fillPath(outline);
    g.strokePath(outline, stroke);

    // The marker span in pixels: a width of 800 with markers at 0.25 and 0.75 clips to x 200,
    // width 400. An end before the start leaves an empty clip.
    g.reduceClipRegion((int) (width * startMarker), 0, (int) (width * std::max(endMarker - startMarker, 0.0f)),
                       getHeight());
    // The palette's blue lies at 20% of the height above and below the middle, and white at the
    // middle.
    juce::ColourGradient gradient(Krelix::blue, 0.0f, middle - 0.2f * height, Krelix::blue, 0.0f, middle + 0.2f * height,
                                  false);
    gradient.addColour(0.5, Krelix::white);
    g.setGradientFill(gradient);
    if (!lineMode)
        g.fillPath(outline);
    g.strokePath(outline, stroke);
}
