#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A vertical drag of a compressor's thresholds, in dB from -60 to 0 over the view's height: every
// threshold taken at the press moves by the same amount, each clamped on its own, and the upper
// threshold never ends below the lower one (the one dragged pushes the other). The whole drag is one
// undo step, begun at the press. Message thread.
class ThresholdDrag
{
public:
    struct DraggedParameter
    {
        juce::RangedAudioParameter* parameter;
        float valueAtMouseDown; // 0 to 1 of the 60 dB
    };

    // The parameter's plain value.
    static float valueOf(const juce::RangedAudioParameter& parameter);
    // -60 to 0 dB as 0 to 1; a NaN as 0.
    static float normalise(float decibels);

    // level: the press's height as a share of the view's, from the bottom. Thresholds that are
    // null are left out; upper and lower are the pair kept in order (either may be null).
    void begin(juce::AudioProcessorValueTreeState* tree, float level,
               const std::vector<juce::RangedAudioParameter*>& thresholds, juce::RangedAudioParameter* upper,
               juce::RangedAudioParameter* lower);
    void moveTo(float level);
    void end() { dragged.clear(); }

    const std::vector<DraggedParameter>& getDragged() const { return dragged; }

private:
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* upper = nullptr;
    juce::RangedAudioParameter* lower = nullptr;
    std::vector<DraggedParameter> dragged;
    float levelAtMouseDown = 0.0f;
};
