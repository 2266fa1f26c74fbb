#pragma once

#include "ui/UI/Controls/StepSequencer/StepSequencerStep.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// A row of step bars, one per parameter (control kind 19), coloured in alternating groups that
// follow the sequencer's resolution; the steps beyond the sequencer's length are hidden. The
// steps listen to the tree and take the mouse themselves; a right-click on a step offers its
// parameter to the value editor.
class StepSequencerContainer : public UIContainer
{
public:
    // A null parameter gives a step that stays unbound.
    StepSequencerContainer(Parameter* first, std::vector<Parameter*> others, std::string title);

    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    // The editor's tick: each step repaints what changed.
    void update() override;

    // The steps shown, kept within 0 and the number of steps.
    void setSequencerLength(int length);
    // Steps per beat: sets the size of the colour groups.
    void setResolution(float stepsPerBeat);
    // Groups of steps alternate white and the main colour, white first.
    void updateColors();
    // Flashes a step; an index outside the row is ignored.
    void blinkStep(int index);

    size_t stepCount() const { return steps.size(); }
    StepSequencerStep& getStep(size_t index) { return *steps[index]; }
    int getSequencerLength() const { return sequencerLength; }

private:
    std::vector<std::unique_ptr<StepSequencerStep>> steps;
    int sequencerLength = 16;
    float resolution = 1.0f;
};
