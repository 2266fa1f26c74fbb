#pragma once

#include "ui/UI/Controls/OnOff/OnOffContainer.h"
#include "ui/UI/Controls/Waveshaper/TableWaveshaperWindow.h"
#include "ui/UI/Controls/Wavetable/StackedWavesContainer.h"

#include <string>

class Parameter;

// A table of shaping curves used as a waveshaper (control kind 27), edited through three
// parameters: the first moves the live position through the table, the second changes the waves
// (the owner redraws them), the third is an "Asym"/"Sym" switch over the window's top-left corner.
// The table comes from the audio side's owner through setTableData; until then the view shows its
// grid and frame only. Grey is the title's look only.
class TableWaveshaperViewContainer : public StackedWavesContainer
{
public:
    TableWaveshaperViewContainer(Parameter* first, Parameter* second, Parameter* third, std::string title);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void update() override;

    // The owner's table, wave count and two change flags (see StackedWavesWindow; extraChanged is
    // raised when the waves change), and its stacked-mode flag, which the switch shows at once and
    // writes on every click. Every pointer stays the owner's and must outlive the view; stacked and
    // extraChanged may be null.
    void setTableData(float* table, int* waveCount, bool* tableChanged, bool* stacked, bool* extraChanged);

    TableWaveshaperWindow& getWindow() { return static_cast<TableWaveshaperWindow&>(*window); }
    OnOffContainer& getSymmetryButton() { return symmetryButton; }

private:
    OnOffContainer symmetryButton;
};
