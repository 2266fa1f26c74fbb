#pragma once

#include <memory>
#include <vector>

#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "dsp/Common/ProcessBlock/Synths/ADSR.h"

// Blocks of `frames` samples: the envelope's depth in semitones of cutoff at full envelope, and
// the semitones of cutoff per semitone of pitch above the key-tracking centre.
struct FilterEnvelopeParameters
{
    const float* amount;
    const float* keyTracking;
    KrelixDSP::ADSR::ADSRParameters adsr;
};

// cutoff: pitch in semitones above MIDI note 0; it receives the modulated cutoff back (see
// process). resonance: decibels, may be null (0 dB).
struct FilterStageParameters
{
    float* cutoff;
    const float* resonance;
    bool writeBack;
};

// The voice filter: a cutoff in the pitch domain moved by an envelope and key tracking, smoothed,
// held between about 29 Hz and 97 % of half the sample rate, through one or two biquad sections.
// Audio thread only, after init.
class FilterStage
{
public:
    FilterStage();
    virtual ~FilterStage();

    void init(int numChannels, double newSampleRate);

    void setFilterState(bool on);
    // The stage offers low-pass, high-pass, band-pass and notch; any other code is a low-pass.
    void setFilterType(int filterType);
    void setFilterType(BiquadFilterType filterType);
    // 1 single, 2 doubled.
    void setFilterOrder(int filterOrder);
    // Rests the envelope; the filters keep their history, but the next note starts with its own
    // cutoff, smoothed and designed from there, rather than from where the last one left off when
    // the voice fell silent (which depended on how long a call let the silent voice run on).
    void clear();
    void setRetrigger(bool on);

    // Once per block before process: the cutoff offset in semitones from the envelope (or
    // envelopeOverride, when given) and key tracking. The retrigger block, 1 where a note starts,
    // is read again by process in the same block: the filter's control blocks start afresh
    // with each note.
    void preProcessEnvelope(const float* pitch, const float* velocity, const float* gate, const float* retrigger,
                            unsigned long frames, FilterEnvelopeParameters parameters,
                            const float* envelopeOverride);

    // Filters one channel in place. The modulated cutoff (before smoothing) is copied into
    // parameters.cutoff when writeBack is set and on the last channel, for the display.
    void process(float* buffer, unsigned long frames, unsigned long channel, FilterStageParameters parameters);

    const BiquadFilter& getFilter() const noexcept { return filter; }
    bool isEnabled() const noexcept { return enabled; }

    KrelixDSP::ADSR envelope;
    int keyTrackCentre = 0;

private:
    // The main filter over samples from..to of the block.
    void runFilter(float* buffer, unsigned long from, unsigned long to, unsigned long channel, const float* cutoff,
                   const float* resonance);

    bool enabled = true;
    BiquadFilter filter;
    BiquadFilter smoother;
    std::unique_ptr<float[]> cutoffBlock;
    std::unique_ptr<float[]> envelopeBlock;
    double sampleRate = 0.0;
    unsigned long channels = 0;
    float highestCutoff = 0.0f; // semitones, 97 % of half the sample rate
    std::vector<bool> smootherAtRest; // per channel: settle on the next cutoff given
    const float* noteStarts = nullptr; // this block's retrigger block, not owned
};
