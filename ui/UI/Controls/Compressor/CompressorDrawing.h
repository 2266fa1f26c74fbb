#pragma once

#include <juce_graphics/juce_graphics.h>

// What the compressor views draw alike on their square of 60 dB by 60 dB, output over input.
namespace CompressorDrawing
{
constexpr float decibelRange = 60.0f;

// A level from -60 to 0 dB as its height on the square, 0 to 1, clamped; a NaN as 0.
float normalizeDbValue(float decibels);
// A height on the square, 0 to 1, as its level from -60 to 0 dB, clamped.
float ratioToDbValue(float share);
// The larger and the smaller of two values.
float clipHigh(float a, float b);
float clipLow(float a, float b);

// The dashed line of no compression, from the bottom-left to the top-right corner.
void paintDiagonal(juce::Graphics& g, float width, float height, juce::Colour colour);

// The frame of the square, and inside it, below the curve, the level band: the share of the width
// from the left edge, drawn when it exceeds 0.01 (never when it is not a number).
void paintFrameAndBand(juce::Graphics& g, const juce::Path& curve, float width, float height, juce::Colour frame,
                       double bandShare, juce::Colour band);

// The frame alone: for a curve that cannot be drawn.
void paintFrame(juce::Graphics& g, float width, float height, juce::Colour frame);
} // namespace CompressorDrawing
