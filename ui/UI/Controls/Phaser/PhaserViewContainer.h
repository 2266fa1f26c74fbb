#pragma once

#include "ui/UI/Controls/UIContainer.h"

#include <string>
#include <vector>

class Parameter;

// A stereo phaser's notches (control kind 22) as coloured bars over a logarithmic frequency axis
// from note 13 to note 138 (about 17 Hz to 24 kHz), channel 0 in the upper half, channel 1 in the
// lower, inside a lens-shaped frame. A horizontal drag moves the frequency parameter on a pitch
// scale, 127 semitones per width, the whole drag one undo step; a right press does nothing.
//
// The notch centres (pitches) and spreads come from the audio side's owner through setValues and
// are read at every paint; without them only frame and grid show. It repaints only from its
// setters. Message thread only.
class PhaserViewContainer : public UIContainer
{
public:
    static constexpr int lowestNote = 13;
    static constexpr int highestNote = 138;

    PhaserViewContainer(Parameter* parameter, Parameter* frequency, std::string title);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;

    void setNotchesCount(int count);
    // In percent: the bars widen with its size.
    void setFeedback(float feedback);
    // In percent: the bars' opacity.
    void setDepth(float depth);
    // Two floats each, channel 0 then 1: centre pitches in note numbers, spreads. Both stay the
    // owner's and must outlive the view.
    void setValues(const float* centres, const float* spreads);

    // A pitch's place along the axis: 0 at the lowest note, 1 at the highest.
    static float axisPosition(float pitch);

private:
    juce::AudioProcessorValueTreeState* tree = nullptr;
    int notchesCount = 1;
    float barWidthFactor = 4.0f;
    float notchOpacity = 1.0f;
    const float* centres = nullptr;
    const float* spreads = nullptr;
    juce::Path framePath;
    juce::Point<int> mouseDownPosition;
    float pitchAtMouseDown = 0.0f;
    Parameter* frequency; // not owned
    juce::RangedAudioParameter* frequencyHost = nullptr;
    const std::vector<int> majorFrequencies { 100, 1000, 10000 };
    const std::vector<int> minorFrequencies { 20,   30,   40,   50,   60,   80,   90,   200,  300,  400,  500,
                                              600,  800,  900,  2000, 3000, 4000, 5000, 6000, 8000, 9000, 20000 };
};
