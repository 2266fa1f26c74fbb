#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStepFooter.h"
#include "ui/UI/Controls/ParameterSettings.h"
#include "ui/UI/Controls/PendingValue.h"
#include "ui/UI/Controls/StepFlash.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class CurveSequencerStepDelegate;

// One step of the curve sequencer: a level parameter (0 to 1) and, optionally, a curve-type
// parameter. It draws its segment of the sequence, filled from the reference level, its
// randomness as a bar around the level, and a flash when the sequence reaches it; the footer
// under it shows the curve type.
//
// The tree's changes arrive on any thread and are only stored there; the editor's tick, through
// update(), draws them and tells the delegate. A step without a level parameter stays inert.
class CurveSequencerStep : public juce::Component, public juce::AudioProcessorValueTreeState::Listener
{
public:
    using ParameterSettings = ::ParameterSettings;

    CurveSequencerStep(int index, Parameter* value, Parameter* curve);
    ~CurveSequencerStep() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void paintShape(juce::Graphics& g);
    void paintRange(juce::Graphics& g);

    void attach(juce::AudioProcessorValueTreeState& tree);
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // The user's edits, each part of the undo step that the press began.
    void setValue(float level);
    void setCurve(CurveSequencerStepFooter::CurveMode mode);

    // The level parameter's values at levels 0 and 1; the shown level is read in that range.
    void setValueRange(float minimum, float maximum);
    // The randomness, as a share of the level area's height.
    void setRange(float newRange);
    void setColor(juce::Colour newColour);
    void setIsGrey(bool grey);
    // A flash that fades over that many ticks; a flash under way goes on from where it is.
    void blinkStep(float ticks);
    // The editor's tick.
    void update();

    int getIndex() const { return index; }
    float getValue() const { return value; }
    CurveSequencerStepFooter::CurveMode getCurveMode() const { return curveMode; }
    Parameter* getValueParameter() const { return valueParameter; }
    Parameter* getCurveParameter() const { return curveParameter; }
    float getRange() const { return range; }
    juce::Colour getColor() const { return colour; }
    float getBlinkAlpha() const { return flash.getAlpha(); }
    bool isBlinking() const { return flash.isActive(); }
    const CurveSequencerStepFooter& getFooter() const { return footer; }

    // Written by the sequencer.
    float valueAreaRatio = 0.88f; // the rest of the height is the footer's
    CurveSequencerStepDelegate* delegate = nullptr;
    float reference = 0.0f; // the level the fill starts from
    float nextValue = 0.5f; // where the next step's segment begins
    float playheadPosition = -1.0f; // within the step, 0 to 1; negative for none
    float playheadLevel = -1.0f;

private:
    // The level of a value of the level parameter.
    float levelOf(float parameterValue) const;

    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::unique_ptr<ParameterSettings> valueSettings;
    std::unique_ptr<ParameterSettings> curveSettings;
    juce::RangedAudioParameter* valueHostParameter = nullptr;
    juce::RangedAudioParameter* curveHostParameter = nullptr;
    CurveSequencerStepFooter footer;
    float value = 0.5f;
    float range = 0.0f;
    float rangeMinimum = 0.0f;
    float rangeMaximum = 1.0f;
    CurveSequencerStepFooter::CurveMode curveMode = CurveSequencerStepFooter::Hold;
    Parameter* valueParameter = nullptr;
    Parameter* curveParameter = nullptr;
    bool needsRepaint = false; // message thread
    PendingValue<float> pendingValue;
    PendingValue<int> pendingCurve;
    const int index;
    bool isGrey = false;
    juce::Colour colour = Krelix::blue;
    juce::Rectangle<float> valueArea;
    StepFlash flash;
};
