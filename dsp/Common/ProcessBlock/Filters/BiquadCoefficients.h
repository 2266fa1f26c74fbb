#pragma once

#include <cstdint>

enum class BiquadFilterType : int32_t
{
    LowPass = 0,
    HighPass = 1,
    BandPass = 2,
    Notch = 3,
    Peak = 4,
    LowShelf = 5,
    HighShelf = 6,
    AllPass = 7,
};

// The design of one second-order section, y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] -
// a2 y[n-2]. It holds no audio state, so the audio filter and the filter drawings each keep their
// own copy on their own thread and the drawn curve is exactly the heard one.
class BiquadCoefficients
{
public:
    // Resonance in dB sets Q (and is the shelf gain of the shelves); gain in dB is the peak's.
    // sampleRate must be set first. A type outside the eight leaves the coefficients unchanged.
    void calculateParams(float frequency, float resonance, float gain, BiquadFilterType type);

    // |H| at the normalised frequency x, where x = 1 is half the sample rate.
    double magnitudeForFrequency(double x) const;

    // Designs are kept below this fraction of the sample rate: at half of it tan() reaches its
    // pole and the section becomes unstable or NaN.
    static constexpr double highestFrequencyRatio = 0.49;

    float sampleRate = 44100.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;

private:
    // The resonance's Q for the last resonance designed from (its bits): a resonance mostly holds
    // while the cutoff moves, and the power is a good part of a design's cost.
    uint32_t qResonanceBits = 0;
    float qOfResonance = 0.0f;
    bool qKnown = false;
};
