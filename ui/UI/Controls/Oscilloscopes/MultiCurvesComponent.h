#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

// A moving picture of a multi-tap modulated delay: for each delay line and each of the two stereo
// channels one sine of the line's modulation, two periods across the width, drifting left at a
// speed that follows the rate, with phase steps between lines and channels, a depth per channel,
// strokes that thicken with feedback and a faint tint that brightens as the delay time falls. It
// animates itself at 60 frames per second from construction; a click pauses or resumes the motion
// (the picture keeps repainting). Message thread only.
class MultiCurvesComponent : public juce::AnimatedAppComponent
{
public:
    static constexpr int maximumDelayLines = 4;

    MultiCurvesComponent();

    // The animation shows each at its next frame.
    void setWidth(float newWidth) { width = newWidth; }
    void setOffset(float newOffset) { offset = newOffset; }
    void setFeedback(float newFeedback) { feedback = newFeedback; }
    void setLeftDepth(float depth) { leftDepth = depth; }
    void setRightDepth(float depth) { rightDepth = depth; }
    void setRate(float newRate) { rate = newRate; }
    void setEqualDepth(bool equal) { equalDepth = equal; }
    // Kept to 0 to 4, one colour pair each.
    void setDelayLinesCount(int count);
    void initCurves(int delayLines, float offset, float width, float rightDepth, float leftDepth, bool equalDepth,
                    float feedback, float rate);

    void setDelayTime(float time) { delayTime = time; }
    float getDelayTime() const { return delayTime; }
    bool isPaused() const { return paused; }
    // Milliseconds of motion so far: the picture's phase.
    float getElapsedTime() const { return elapsedTime; }

    // The animation's step: the time since the last one, unless paused.
    void update() override;
    // Moves the picture on by milliseconds, unless paused.
    void advance(int milliseconds);

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    static constexpr float pi = 3.1415927f;

    // Delay line line's curve on channel channel at the current phase.
    juce::Path curveOf(int line, int channel) const;

    float delayTime = 1.0f;
    bool paused = false;
    float segmentCount = 70.0f;
    int channelCount = 2;
    int delayLinesCount = maximumDelayLines;
    float offset = 0.4f; // phase spread between delay lines
    float width = 0.6f;  // phase difference between the channels
    float rightDepth = 1.0f;
    float leftDepth = 0.4f;
    bool equalDepth = false; // both channels at the right depth
    float feedback = 0.5f;
    float rate = 5.0f;
    // Per delay line: channel 0, channel 1.
    std::array<std::array<juce::Colour, 2>, maximumDelayLines> colours;
    float elapsedTime = 0.0f;
    float halfHeight = 0.0f;
    float xStep = 0.0f;
    float angleStep = 0.0f;
};
