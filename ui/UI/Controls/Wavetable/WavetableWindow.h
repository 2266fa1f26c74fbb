#pragma once

#include "ui/UI/Controls/Wavetable/StackedWavesWindow.h"

// An oscillator's wave table: stacked by default, up to six rows, nothing under the current wave
// when flat.
class WavetableWindow : public StackedWavesWindow
{
public:
    static constexpr int maximumShownWaves = 6;

    WavetableWindow() : StackedWavesWindow(maximumShownWaves, true) {}
};
