#pragma once

#include "dsp/Instrument/MidiKernel.h"

// The base of instrument kernels: a MIDI kernel with nothing added, so instruments share one
// ancestor that the processor drives.
class InstrumentDSPKernel : public MidiKernel
{
public:
    InstrumentDSPKernel();
    ~InstrumentDSPKernel() override;
};
