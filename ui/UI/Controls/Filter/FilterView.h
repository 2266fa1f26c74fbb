#pragma once

#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/XY/XYControlView.h"

#include <cstdint>

// The filter pad's view: X is the cutoff frequency, Y the resonance in dB. It draws the magnitude
// response of the filter, with the same coefficients as the audio filter, over 11 octaves from
// 12 Hz and +-24 dB: once for the tree's values and, while the engine reports them, once more
// for the modulated values it hears; a line of text at the top reads the tree's values. A drag
// moves the cutoff evenly in pitch between its bounds and keeps the values on release.
//
// Responses are computed only when a cached path was dropped: by a change of a value, the type,
// the order, the hover state, a modulated value or the size.
class FilterView : public XYControlView
{
public:
    FilterView();
    ~FilterView() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void update() override;
    // The cutoff spread in pitch between its bounds; the resonance as the base pad does.
    void updateValue(float position, juce::RangedAudioParameter* hostParameter, ParameterSettings* settings) override;

    // Any thread; drawn from the next editor tick on.
    void setType(BiquadFilterType newType);
    // Cascaded sections: the magnitude is raised to this power.
    void setOrder(int newOrder);

    // The frequency of a grid index (octaves from the left edge).
    float valueAtGridIndex(float index) const;
    // The frequency under a horizontal pixel position.
    float frequencyValueForLocation(float x) const;
    // The vertical pixel position of a level.
    float locationForDBValue(float dB) const;

    // A closed path under the response for a frequency in Hz and a resonance in dB, one point per
    // pixel column; levels below the floor are drawn at it, so a notch's zero stays finite.
    juce::Path drawFilterPath(float frequency, float resonance, double normalise, double nyquist,
                              double maxFrequency) const;
    void setDescriptionLabelText(float frequency, float resonance);

    const juce::Label& getDescriptionLabel() const { return descriptionLabel; }
    BiquadFilterType getType() const { return type; }
    int getOrder() const { return order; }

    static constexpr double sampleRate = 44100.0;
    // The highest frequency drawn, a little below half the sample rate.
    static constexpr float highestFrequency = (float) (sampleRate / 2.01);
    // The lowest level a response point takes.
    static constexpr double floorDecibels = -200.0;

private:
    // Both axes found in the tree: nothing is drawn but the frame before.
    bool isBound() const;
    void refreshDescription();

    BiquadFilterType type = BiquadFilterType::LowPass;
    int order = 1;
    float minFrequency = 12.0f;
    uint64_t octaveCount = 11;
    float dBRange = 24.0f;
    juce::Label descriptionLabel;
    juce::Path responsePath;
    juce::Path modulatedResponsePath;
    PendingValue<int32_t> pendingType;
    PendingValue<int32_t> pendingOrder;
};
