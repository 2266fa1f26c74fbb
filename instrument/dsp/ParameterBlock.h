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
