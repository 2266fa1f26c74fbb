#pragma once

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

// The per-sample block behind one input of a parameters record: its buffer, or, when the caller
// has no block for it (useBuffer clear), its constant value spread over `scratch`.
inline const float* parameterBlock(const ParameterInput& input, float* scratch, unsigned long frames)
{
    if (input.useBuffer)
        return input.buffer;
    SignalProcessing::fill(scratch, input.value, frames);
    return scratch;
}

// Whether every sample of the input is known to have the bits of one value, without looking: a
// constant, or a block its writer marked held. A reader may then work with `value` alone.
inline bool knownHeld(const ParameterInput& input, float& value)
{
    value = input.value;
    return !input.useBuffer || input.held;
}

// A mix input for KrelixDSP::DryWet, which is handed it once per channel: with a block behind it,
// and marked held where it is, or where DryWet would find it steady (SignalProcessing::steady, with
// the value it would find), so that DryWet looks once per block rather than once per channel.
inline ParameterInput mixInput(const ParameterInput& input, float* scratch, unsigned long frames)
{
    float value = input.value;
    if (knownHeld(input, value))
        return ParameterInput::fromHeldBuffer(parameterBlock(input, scratch, frames));
    if (SignalProcessing::steady(input.buffer, &value, frames))
        return { value, input.buffer, true, true };
    return input;
}
