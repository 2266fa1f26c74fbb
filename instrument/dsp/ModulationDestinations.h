#pragma once

#include "instrument/dsp/BaseDestinations.h"
#include "instrument/dsp/EModulator.h"

// The destination list of one modulator: the base destinations, then the rate and amounts (or
// the time ratio) of every modulator of lower rank.
class ModulationDestinations : public BaseDestinations
{
public:
    explicit ModulationDestinations(EModulator modulator);

    // The list of a modulator shared by every selector parameter of the program, so that a
    // selector's value names and its destinations are the same object. Built on first use (thread
    // safe: plug-in instances may be created on several threads) and never released, so the
    // pointers parameters keep stay valid until the program ends. A rank outside 0..4 is clamped.
    static ModulationDestinationGroup& shared(EModulator modulator);
};
