#pragma once

#include "ui/UI/Controls/CurveSequencer/CurveSequencerGrid.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStep.h"
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStepDelegate.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// A row of 16 step levels drawn over guide lines (control kind 20): the user draws the levels by
// pressing and dragging across the steps. With 32 parameters the second 16 are the steps' curve
// types, shown and edited in a footer strip. It also shows each step's randomness, hides the
// steps beyond the sequencer's length, shades the steps in groups of the sequencer's resolution
// and flashes the step the sequence reaches.
//
// The steps listen to the tree themselves; everything here runs on the message thread, apart
// from setSnap, which any thread may call.
class CurveSequencerContainer : public UIContainer, public CurveSequencerStepDelegate
{
public:
    static constexpr int stepCount = 16;

    // first and others: 16 level parameters, or 16 levels and then 16 curve types. Missing or
    // null entries leave their steps inert; any other count than 32 gives no curve types.
    CurveSequencerContainer(Parameter* first, std::vector<Parameter*> others, std::string title);
    ~CurveSequencerContainer() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;

    void onValueSet(int index, float value) override;

    // The active steps; kept within 1 to 16.
    void setSequencerLength(int length);
    // Steps per beat: the size of the colour groups and the length of a flash. Not above 0: kept.
    void setResolution(float stepsPerBeat);
    void setAmount(float amount);
    // 0 to 1.
    void setRandomness(float randomness);
    void setSnap(bool snap);
    void setLines(std::vector<CurveSequencerGrid::Line> lines);
    // The level parameters' values at levels 0 and 1; an empty range is refused.
    void setStepsRange(float minimum, float maximum);
    // The level the guide lines are centred on, and the level every step is filled from.
    void setReferecenceValues(float gridReference, float stepReference);
    // Flashes a step, 0 to 15; other indices are ignored.
    void blinkStep(int index);
    // Every step to the grid's reference level.
    void reset();
    void updateColors();

    CurveSequencerGrid& getGrid() { return *grid; }
    CurveSequencerStep& getStep(int index) { return *steps[(size_t) index]; }
    int getSequencerLength() const { return sequencerLength; }

private:
    float stepHeightRatio = 1.0f;
    int sequencerLength = stepCount;
    float resolution = 1.0f;
    float randomness = 1.0f;
    float gridReferenceValue = 1.0f;
    // The grid before the steps, so that the steps go first: the grid points at them.
    std::unique_ptr<CurveSequencerGrid> grid;
    std::vector<std::unique_ptr<CurveSequencerStep>> steps;
};
