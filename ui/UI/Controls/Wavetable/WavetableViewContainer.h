#pragma once

#include "ui/UI/Controls/Wavetable/StackedWavesContainer.h"
#include "ui/UI/Controls/Wavetable/WavetableWindow.h"

#include <string>

class Parameter;

// An oscillator's wave table (control kind 26), edited through two parameters: the first moves
// the live position through the table, the second changes the waves (the owner redraws them).
// The table comes from the audio side's owner through setWavetableData; until then the view shows
// its frame only.
class WavetableViewContainer : public StackedWavesContainer
{
public:
    WavetableViewContainer(Parameter* first, Parameter* second, std::string title);

    void setIsGrey(bool grey) override;

    // The owner's table, wave count and change flag (see StackedWavesWindow), and its stacked-mode
    // flag, which the switch shows at once and writes on every click. Every pointer stays the
    // owner's and must outlive the view; stacked may be null.
    void setWavetableData(float* table, int* waveCount, bool* tableChanged, bool* stacked);

    WavetableWindow& getWindow() { return static_cast<WavetableWindow&>(*window); }
};
