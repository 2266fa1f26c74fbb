#pragma once

#include "ui/Editors/InstrumentEditor.h"
#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/PendingValue.h"

#include <atomic>
#include <memory>
#include <vector>

class CurveSequencerContainer;
class FilterContainer;
class Page;
class Section;
class SpraxProcessor;
class WaveshaperViewContainer;

// The instrument's editor window: the instrument editor (pages, header, keyboard strip) over the
// instrument's design and control factory, with what only this instrument needs. It sets up the
// controls that the design's table cannot (meter directions, square switches, hidden titles,
// drop-downs without arrows), gives the algorithm drop-down the routings' pictures and the motion
// sequencer its guide lines, and keeps displays in step with the sound: the waveshaper view
// follows its shape and the four live values the engine reports, STRENGTH greys unless the shape
// uses it, the filter pad follows the filter's type and the single/double switch, and the
// sequencer follows its snap, length and randomness and flashes the step the engine is on.
//
// Threads. parameterChanged runs on whichever thread changed one of the parameters it hears (the
// audio thread for host automation): it stores values and raises flags (value first, flag last),
// or hands the filter pad and the sequencer a value that they only store. The 60 Hz tick applies
// the rest on the message thread.
class SpraxEditor : public InstrumentEditor
{
public:
    explicit SpraxEditor(SpraxProcessor& processor);
    ~SpraxEditor() override;

    void timerCallback() override;
    // Any thread. The framework's own listener hears every parameter; this one only those whose
    // displays the instrument keeps in step.
    void parameterChanged(const juce::String& id, float value) override;

    // Applies a change of the waveshaper's shape to its view, and STRENGTH's grey state whenever
    // it differs from what the shape and the switch ask for (the framework's rule may have changed
    // it since).
    void updateWaveshaperAlgo();
    // Gives the waveshaper view the engine's live offset, depth, period and strength.
    void updateWaveshaper();

    // The page and the section that show a parameter's control; null when none does.
    Page* findPage(int id) const;
    Section* findSection(int id) const;

private:
    // A value the listener hands to the tick.
    struct PendingParameterValue
    {
        explicit PendingParameterValue(int id) : id(id) {}
        const int id;
        PendingValue<float> value;
    };

    void configureControls();
    void setFilterType(float value);
    void setFilterOrder(float value);
    void storeStrengthEnabled(bool waveshaperOn, int algorithm);

    // The two the tick applies to the sequencer: its length and its randomness.
    std::vector<std::unique_ptr<PendingParameterValue>> pendingValues;
    std::atomic<int> waveshaperAlgorithm { 0 };
    std::atomic<bool> strengthEnabled { false };
    std::atomic<bool> waveshaperNeedsUpdate { true };
    // The tree's own value of the waveshaper switch, which the listener reads on any thread.
    std::atomic<float>* waveshaperState = nullptr;
    CurveSequencerContainer* sequencer = nullptr; // the controls belong to the framework
    FilterContainer* filterPad = nullptr;
    WaveshaperViewContainer* waveshaperView = nullptr;
    FeedbackSlot waveshaperOffset; // the engine's live values
    FeedbackSlot waveshaperDepth;
    FeedbackSlot waveshaperPeriod;
    FeedbackSlot waveshaperStrength;
    FeedbackSlot currentStep;
    int lastSequencerStep = -1;
    std::vector<juce::String> heard; // the names this editor listens to
};
