#pragma once

#include <cstddef>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

// The two channels of a stereo signal through their own sections side by side. Each channel gets
// the samples that SignalProcessing::biquad gives it alone (the arithmetic is that loop's,
// operation for operation) and the histories of that call followed by AccelerateBiquadState::
// clearBadStateValue: what one call of a BiquadFilter leaves, so that the lanes need no
// finishLane. Each recursion waits on its own previous output, and the other channel's fills that
// wait. The lanes are those BiquadFilter::laneOf fills: in, out (may be in), coefficients and the
// first state; a lane with a second state or stretches of coefficients is not taken.
class StereoBiquad
{
public:
    static void run(const SignalProcessing::BiquadLane (&channels)[2], size_t n);
    // Two sections of different designs in series on each channel: the first lanes' input through
    // their sections, then the second lanes' sections, into the second lanes' output. The second
    // section reads the first's output as the float a call of its own would read.
    static void runSeries(const SignalProcessing::BiquadLane (&first)[2], const SignalProcessing::BiquadLane (&second)[2],
                          size_t n);
    // The pair and four more sections in one pass: lanes of any other filters that run beside the
    // channels' (in and out of their own, none the channels').
    static void runBeside(const SignalProcessing::BiquadLane (&channels)[2], const SignalProcessing::BiquadLane (&others)[4],
                          size_t n);
};
