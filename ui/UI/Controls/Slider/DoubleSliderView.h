#pragma once

#include "ui/UI/Controls/ParameterSettings.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A horizontal range bar over two frequencies, a low and a high one, on a scale of pitch: three
// coloured regions (below the low end, between the ends, above the high end), a white handle at
// each end and both frequencies printed in Hz. A press near an end drags that end; a press well
// inside the range drags both ends together. Each press is one undo step. The ends may cross.
//
// The tree's values arrive on any thread and are only stored there; the editor's tick moves the
// ends and repaints. Mouse handling, the tick and painting run on the message thread.
class DoubleSliderView : public UIView
{
public:
    using ParameterSettings = ::ParameterSettings;

    enum class DragMode
    {
        Low,
        High,
        Both,
        None,
    };

    DoubleSliderView();
    ~DoubleSliderView() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The editor's tick: moves the ends to the values stored since the last tick, repaints when
    // anything changed.
    void update();
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue);
    // Where a frequency lies on the pitch scale of an end's range, 0 to 1.
    void updateLocation(float value, float* location, ParameterSettings* settings);
    // The frequency at a location, written into the end's parameter as part of the press's undo
    // step; the parameter keeps it within its range.
    void updateValue(float location, juce::RangedAudioParameter* hostParameter, ParameterSettings* settings);
    void processEvent(const juce::MouseEvent& event);

    // Low, middle and high region. A shorter list keeps the default of each region it leaves out.
    void setRegionColours(const std::vector<juce::Colour>& colours);
    // Dims regions, in region order; shown from the next tick.
    void setRegionGrey(const std::vector<bool>& grey);

    float getLowLocation() const { return lowLocation; }
    float getHighLocation() const { return highLocation; }
    DragMode getDragMode() const { return dragMode; }
    juce::Colour getRegionColour(int region) const { return regionColours[(size_t) region]; }
    const juce::Label& getLowLabel() const { return lowLabel; }
    const juce::Label& getHighLabel() const { return highLabel; }

    // Set by the owning container: each end's range and name (null for an end it has no
    // parameter for), the tree it attached to and the tree's parameters.
    std::unique_ptr<ParameterSettings> lowSettings;
    std::unique_ptr<ParameterSettings> highSettings;
    juce::RangedAudioParameter* lowHostParameter = nullptr;
    juce::RangedAudioParameter* highHostParameter = nullptr;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    Parameter* lowParameter = nullptr;
    Parameter* highParameter = nullptr;

private:
    static juce::String frequencyText(float value);

    float lowLocation = 0.0f;
    float highLocation = 0.0f;
    float dragStart = 0.0f;
    float lowAtStart = 0.0f; // the ends where a drag of both began
    float highAtStart = 0.0f;
    DragMode dragMode = DragMode::None;
    bool needsRepaint = false; // message thread
    std::vector<bool> regionGrey { false, false, false };
    std::vector<juce::Colour> regionColours { Krelix::green, Krelix::blue, Krelix::red };
    juce::Label lowLabel;
    juce::Label highLabel;
    PendingValue<float> pendingLow;
    PendingValue<float> pendingHigh;
};
