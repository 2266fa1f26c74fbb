#pragma once

class Parameter;

// The parameters of one filter of the double filter. Frequency and resonance make the filter;
// gain (a peak filter's) and state (its on/off switch) may be absent.
struct FilterParameterGroup
{
    Parameter* frequency = nullptr; // Hz
    Parameter* resonance = nullptr; // dB
    Parameter* gain = nullptr;      // dB
    Parameter* state = nullptr;
};
