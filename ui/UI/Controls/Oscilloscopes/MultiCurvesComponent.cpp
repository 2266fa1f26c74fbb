/*
 * Animates the delay picture. update adds the milliseconds since the last frame to elapsedTime
 * unless paused. resized caches the step sizes, and paint rebuilds every curve from the current
 * settings and that time. The setters only store values, which show at the next frame. resized
 * must have run before paint draws anything of size.
 */
#include "ui/UI/Controls/Oscilloscopes/MultiCurvesComponent.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>
#include <cmath>

MultiCurvesComponent::MultiCurvesComponent()
{
    // Each delay line gets one base colour, four to match maximumDelayLines; channel 1 gets the
    // darker shade of it.
    const juce::Colour lines[] = { Krelix::blue, Krelix::green, Krelix::orange, Krelix::red };
    for (size_t l = 0; l < colours.size(); ++l)
        colours[l] = { lines[l], lines[l].darker(0.4f) };
    // The tint is drawn at alpha 0.05 over whatever lies behind.
    setOpaque(false);
    setFramesPerSecond(60);
}

void MultiCurvesComponent::setDelayLinesCount(int count)
{
    // Each line needs its colour pair.
    delayLinesCount = std::clamp(count, 0, maximumDelayLines);
}

void MultiCurvesComponent::initCurves(int delayLines, float newOffset, float newWidth, float newRightDepth,
                                      float newLeftDepth, bool newEqualDepth, float newFeedback, float newRate)
{
    setDelayLinesCount(delayLines);
    offset = newOffset;
    width = newWidth;
    rightDepth = newRightDepth;
    leftDepth = newLeftDepth;
    equalDepth = newEqualDepth;
    feedback = newFeedback;
    rate = newRate;
}

void MultiCurvesComponent::update()
{
    advance(getMillisecondsSinceLastUpdate());
}

void MultiCurvesComponent::advance(int milliseconds)
{
    if (!paused)
        elapsedTime += (float) milliseconds;
}

void MultiCurvesComponent::mouseDown(const juce::MouseEvent&)
{
    // Pausing freezes elapsedTime, so the frames that keep being painted show the same phase.
    paused = !paused;
}

void MultiCurvesComponent::resized()
{
    // The height is divided as an integer, so an odd height of 101 puts the midline at 50.
    halfHeight = (float) (getHeight() / 2);
    xStep = (float) getWidth() / segmentCount;
    // A width of 700 with 70 segments gives steps of 10 pixels and 4π/70 radians.
    angleStep = 4.0f * pi / segmentCount; // two periods across the width
}

juce::Path MultiCurvesComponent::curveOf(int line, int channel) const
{
    // Channel 1 always takes rightDepth; channel 0 takes it too when equalDepth is set.
    const float depth = channel == 1 || equalDepth ? rightDepth : leftDepth;
    const float phase = -width * (float) channel * 0.5f - offset * (float) line * 0.5f / (float) delayLinesCount;
    // A negative rate has no speed: it stands still.
    const float shift = std::sqrt(std::max(rate, 0.0f)) / 30.0f * elapsedTime * 0.4f;
    juce::Path curve;
    curve.startNewSubPath(0.0f, halfHeight);
    // Points run from 0 to segmentCount inclusive; the final lineTo ends the path at the right
    // edge on the midline.
    for (int x = 0; (float) x <= segmentCount; ++x)
        curve.lineTo((float) x * xStep,
                     halfHeight + std::sin(((float) x - shift) * angleStep + 2.0f * pi * phase) * halfHeight * depth);
    curve.lineTo((float) getWidth(), halfHeight);
    return curve;
}

void MultiCurvesComponent::paint(juce::Graphics& g)
{
    // Above a delay time of 30 the tint stays at its darkest.
    const float brightening = std::max((30.0f - delayTime) / 10.0f, 0.0f);
    // A delay time of 10 brightens the tint by 2; times of 30 and above leave it unbrightened.
    g.fillAll(Krelix::blue.darker(0.4f).brighter(brightening).withAlpha(0.05f));

    const float lineWidth = CommonLookAndFeel::getLineWidth();
    // Feedback 0.5 strokes at 1.5 line widths; feedback 0 strokes at one.
    const juce::PathStrokeType stroke((feedback + 1.0f) * lineWidth, juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt);
    // Channel 0 over channel 1, the first line over the others.
    for (int channel = channelCount - 1; channel >= 0; --channel)
        for (int line = delayLinesCount - 1; line >= 0; --line)
        {
            g.setColour(colours[(size_t) line][(size_t) channel]);
            g.strokePath(curveOf(line, channel), stroke);
        }

    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), (int) lineWidth);
}
