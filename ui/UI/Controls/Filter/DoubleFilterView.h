#pragma once

#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/Filter/FilterParameterGroup.h"
#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/ParameterSettings.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>

// The response of two filters in series, a low-pass and a high-pass by default, over 11 octaves
// from 12 Hz and +-24 dB: the switched-on filters' combined magnitude for the tree's values and,
// while the engine reports them, for the values it hears. Each switched-on filter has a handle:
// across its cutoff, up its resonance (a peak filter's gain); a press picks the nearer handle and
// drags it as one undo step. A two-line read-out per filter, and an "LP" and an "HP" switch where
// the filters have on/off parameters. The second filter's read-out and switch sit top-left, the
// first's top-right.
//
// A filter without a frequency or a resonance in the tree is absent: off, with no handle. The
// tree's values arrive on any thread and are only stored there; the editor's tick moves the
// handles and redraws. Everything else runs on the message thread.
class DoubleFilterView : public UIView
{
public:
    using ParameterSettings = ::ParameterSettings;

    DoubleFilterView(FilterParameterGroup first, FilterParameterGroup second);
    ~DoubleFilterView() override;

    // A pad position (0 to 1) into a parameter as part of the press's undo step: spread in pitch
    // between the bounds for a frequency, linear for anything else.
    virtual void updateValue(float position, juce::RangedAudioParameter* hostParameter, ParameterSettings* settings);
    // The pad position of a value, linear over the parameter's range.
    virtual void updateLocation(float value, float* position, ParameterSettings* settings);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Finds the filters' parameters in the tree and registers listener for each, first filter
    // first; the switches attach too. A filter missing its frequency or resonance stays absent.
    void attach(juce::AudioProcessorValueTreeState& tree, juce::AudioProcessorValueTreeState::Listener& listener);
    void detach(juce::AudioProcessorValueTreeState::Listener& listener);

    void setMainColor(juce::Colour colour);
    void setIsGrey(bool grey);
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue);
    // The editor's tick.
    void update();
    // Index 0 is the first filter, 1 the second; others change nothing. Drawn at the next tick.
    void setType(int index, BiquadFilterType type);
    void setCurrentState(int index, bool on);
    void processEvent(const juce::MouseEvent& event);
    void paintCurve(juce::Graphics& g);
    void setDescriptionLabelText(bool first, float frequency, float resonance);
    // A closed path under the combined response of the switched-on filters, one point per pixel
    // column, for frequencies in Hz and resonances and gains in dB.
    juce::Path drawFilterPath(float firstFrequency, float firstResonance, float firstGain, float secondFrequency,
                              float secondResonance, float secondGain, double normalise, double nyquist,
                              double maxFrequency) const;

    bool isOn(int index) const { return filters[(size_t) index].isOn; }
    bool isPresent(int index) const { return filters[(size_t) index].present; }
    juce::Point<int> getHandle(int index) const { return filters[(size_t) index].handle; }
    bool getIsDragging() const { return isDragging; }
    bool getIsDraggingFirst() const { return isDraggingFirst; }
    bool getIsFirstNearest() const { return isFirstNearest; }
    juce::Colour getFilterColour(int index) const { return filters[(size_t) index].colour; }
    const juce::Label& getLabel(int index) const { return filters[(size_t) index].label; }
    OnOffContainer* getStateButton(int index) { return filters[(size_t) index].stateButton.get(); }
    const juce::Path& getResponsePath() const { return responsePath; }
    const juce::Path& getModulatedResponsePath() const { return modulatedResponsePath; }
    const juce::Path& getHandlePath(int index) const { return filters[(size_t) index].handlePath; }

    static constexpr double sampleRate = 44100.0;
    // The highest frequency drawn, a little below half the sample rate.
    static constexpr float highestFrequency = (float) (sampleRate / 2.01);

private:
    // One filter's parameters, state and drawing.
    struct Filter
    {
        FilterParameterGroup group;
        bool present = false; // frequency and resonance both given (and, once attached, in the tree)
        std::unique_ptr<ParameterSettings> frequency;
        std::unique_ptr<ParameterSettings> resonance;
        std::unique_ptr<ParameterSettings> gain;
        std::unique_ptr<ParameterSettings> state;
        juce::RangedAudioParameter* frequencyHost = nullptr;
        juce::RangedAudioParameter* resonanceHost = nullptr;
        juce::RangedAudioParameter* gainHost = nullptr;
        juce::RangedAudioParameter* stateHost = nullptr;
        float padX = 0.0f; // 0 at the left edge
        float padY = 0.0f; // 0 at the bottom edge
        bool isOn = false;
        BiquadFilterType type = BiquadFilterType::LowPass;
        juce::Point<int> handle; // for picking
        juce::Path handlePath;
        std::unique_ptr<OnOffContainer> stateButton;
        juce::Label label;
        juce::Colour colour = Krelix::blue;
        FeedbackSlot frequencyFeedback;
        FeedbackSlot resonanceFeedback;
        FeedbackSlot gainFeedback;
        PendingValue<float> pendingFrequency;
        PendingValue<float> pendingResonance;
        PendingValue<float> pendingGain;
        PendingValue<float> pendingState;
    };

    // The tree's value of a parameter in its own units; 0 without one.
    float treeValue(const juce::RangedAudioParameter* host) const;
    // A handle's pixel column of a frequency, and row of a level.
    int handleX(float frequency) const;
    int handleY(float level) const;
    void placeHandles();
    // The read-outs show what the curves were last drawn from: the modulated values where the
    // engine reports them, else the tree's.
    void refreshReadOuts();
    static void drop(Filter& filter);

    std::array<Filter, 2> filters;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    float minFrequency = 12.0f;
    uint64_t octaveCount = 11;
    float dBRange = 24.0f;
    bool needsRepaint = false;
    bool isDragging = false;
    bool isDraggingFirst = false;
    juce::Path responsePath;
    juce::Path modulatedResponsePath;
    // The engine's values last seen: frequency (as a pitch), resonance and gain of each filter.
    std::array<float, 6> lastFeedback {};
    bool isMouseOver = false;
    bool isFirstNearest = true;
};
