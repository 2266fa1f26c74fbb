#pragma once

#include "dsp/Instrument/InstrumentDSPKernel.h"
#include "instrument/dsp/FmParameterList.h"

#include <memory>

// Stands in for the instrument kernel until it is built: the instrument's parameters, MIDI
// decoding and the hand-over, and silence out.
class PlaceholderKernel : public InstrumentDSPKernel
{
public:
    PlaceholderKernel()
    {
        allocParameters(std::make_unique<FmParameterList>());
        initParameters();
    }

    void clear() override {}
    void updateParameter(int32_t, float) override {}
};
