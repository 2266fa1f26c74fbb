#pragma once

#include "dsp/Common/Math/Vector/SignalProcessing.h"

// While in scope, the filter lanes that only settle on a held input take every step of their
// recursion (SignalProcessing::settleInSteps) instead of its closed form.
struct SteppedSettling
{
    SteppedSettling() { SignalProcessing::settleInSteps = true; }
    ~SteppedSettling() { SignalProcessing::settleInSteps = false; }
    SteppedSettling(const SteppedSettling&) = delete;
    SteppedSettling& operator=(const SteppedSettling&) = delete;
};
