/*
 * Maps decibels to and from heights on the 60 dB square, and paints the parts both compressor
 * views share: the dashed diagonal, the frame, and the level band under a curve.
 */
#include "ui/UI/Controls/Compressor/CompressorDrawing.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <cmath>

float CompressorDrawing::normalizeDbValue(float decibels)
{
    // Example: −30 dB gives (−30 + 60) / 60 = 0.5; −90 dB clamps to 0 and +6 dB to 1.
    return std::isnan(decibels) ? 0.0f : juce::jlimit(0.0f, 1.0f, (decibels + decibelRange) / decibelRange);
}

float CompressorDrawing::ratioToDbValue(float share)
{
    // Example: 0.25 gives 0.25 × 60 − 60 = −45 dB.
    return juce::jlimit(-decibelRange, 0.0f, share * decibelRange - decibelRange);
}

float CompressorDrawing::clipHigh(float a, float b)
{
    return a > b ? a : b;
}

float CompressorDrawing::clipLow(float a, float b)
{
    return a < b ? a : b;
}

void CompressorDrawing::paintDiagonal(juce::Graphics& g, float width, float height, juce::Colour colour)
{
    juce::Path diagonal;
    diagonal.startNewSubPath(0.0f, height);
    diagonal.lineTo(width, 0.0f);
    const juce::PathStrokeType stroke(CommonLookAndFeel::getRectLineWidth());
    const float dash = 5.0f * CommonLookAndFeel::getLineWidth();
    const float dashes[] = { dash, dash };
    juce::Path dashed;
    // Dashes and gaps have the same length, five line widths each.
    stroke.createDashedStroke(dashed, diagonal, dashes, 2, juce::AffineTransform(), 1.0f);
    g.setColour(colour);
    g.strokePath(dashed, stroke);
}

void CompressorDrawing::paintFrame(juce::Graphics& g, float width, float height, juce::Colour frame)
{
    g.setColour(frame);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, width, height), CommonLookAndFeel::getRectLineWidth());
}

void CompressorDrawing::paintFrameAndBand(juce::Graphics& g, const juce::Path& curve, float width, float height,
                                          juce::Colour frame, double bandShare, juce::Colour band)
{
    // Closing the curve down to the two bottom corners gives the area under it, which becomes the
    // band's clip.
    juce::Path below = curve;
    below.lineTo(width, height);
    below.lineTo(0.0f, height);
    below.closeSubPath();
    paintFrame(g, width, height, frame);

    // The saved state restores the clip when the function returns, so the clip reaches no later
    // drawing.
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(below);
    const float share = (float) bandShare;
    // A NaN share fails this comparison, so no band is filled.
    if (share > 0.01f)
    {
        g.setColour(band.withAlpha(0.2f));
        g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, share * width, height));
    }
    // Painting the frame again inside the clip draws it over the band where the two overlap.
    paintFrame(g, width, height, frame);
}
