#pragma once

#include "ui/UI/Controls/StepFlash.h"
#include "ui/UI/Controls/UIContainer.h"

#include <atomic>
#include <string>

class Parameter;

// One step of the step sequencer: its parameter's value as a bar rising from the bottom. A click
// toggles the step between its minimum and maximum, a vertical drag sets it from the pointer's
// height; each press is one undo step. A flash marks the playing position.
//
// The tree's changes arrive on any thread: they only raise a flag there, and the editor's tick
// repaints the step. A step without a parameter in the tree draws an empty bar and takes no
// edits.
class StepSequencerStep : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    StepSequencerStep(Parameter* parameter, std::string title);
    ~StepSequencerStep() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    // The editor's tick: repaints after a change of the value, and advances a flash.
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    void setColor(juce::Colour newColour);
    // Starts a flash; one under way goes on from where it is.
    void blinkStep();

    juce::Colour getColor() const { return colour; }
    bool isFlashing() const { return flash.isActive(); }
    float getFlashAlpha() const { return flash.getAlpha(); }

private:
    // The host parameter's value, 0 to 1 over its range; 0 while unbound.
    float proportion() const;
    void setValue(float plainValue);

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    juce::Colour colour = Krelix::blue;
    bool pressed = false; // from a left press to its release
    bool dragged = false; // the press moved far enough to be a drag, not a click
    bool wasAboveMinimum = true;
    float pressY = 0.0f;
    StepFlash flash;
    static constexpr float flashLength = 10.0f; // ticks
    std::atomic<bool> valueChanged { false };
};
