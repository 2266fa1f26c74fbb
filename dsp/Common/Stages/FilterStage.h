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
    // clear, and the filters' histories are silent too: the stage as first prepared.
    void restart();
    void setRetrigger(bool on);

    // Once per block before process: the cutoff offset in semitones from the envelope (or
    // envelopeOverride, when given) and key tracking. The retrigger block, 1 where a note starts,
    // is read again by process in the same block: the filter's control blocks start afresh
    // with each note.
    void preProcessEnvelope(const float* pitch, const float* velocity, const float* gate, const float* retrigger,
                            unsigned long frames, FilterEnvelopeParameters parameters,
                            const float* envelopeOverride);
    // The same with the envelope's inputs as inputs that may be marked held.
    void preProcessEnvelope(const float* pitch, ParameterInput velocity, ParameterInput gate,
                            ParameterInput retrigger, unsigned long frames, FilterEnvelopeParameters parameters,
                            const float* envelopeOverride);
    // The same in two steps, so that many envelopes run side by side (ADSR::renderLanes): the
    // envelope's lane, then the offset from its result.
    void envelopeLane(KrelixDSP::ADSR::Lane& lane, const ParameterInput& velocity, const ParameterInput& gate,
                      const ParameterInput& retrigger, const KrelixDSP::ADSR::ADSRParameters& times) noexcept;
    void applyEnvelope(const float* pitch, unsigned long frames, const float* amount, const float* keyTracking,
                       const ParameterInput& level);

    // Filters one channel in place. The modulated cutoff (before smoothing) is copied into
    // parameters.cutoff when writeBack is set and on the last channel, for the display.
    void process(float* buffer, unsigned long frames, unsigned long channel, FilterStageParameters parameters);

    // process in steps, so that the filters of many voices run side by side
    // (SignalProcessing::biquadLanes). begin answers whether the stage is on and gives the lane
    // of the cutoff's smoothing; once it has run, beginFilter turns the cutoff into Hz and either
    // gives the filter's lane for the whole block (true; after it has run, finishFilter) or
    // filters the block itself (false). The buffer and parameters stay those given to begin.
    bool begin(float* buffer, unsigned long frames, unsigned long channel, FilterStageParameters parameters,
               SignalProcessing::BiquadLane& smoothing);
    bool beginFilter(unsigned long frames, SignalProcessing::BiquadLane& lane);
    void finishFilter() noexcept;

    const BiquadFilter& getFilter() const noexcept { return filter; }
    bool isEnabled() const noexcept { return enabled; }

    KrelixDSP::ADSR envelope;
    int keyTrackCentre = 0;

private:
    // The envelope block times the amount and 0.97, plus the key tracking.
    void offsetFromEnvelope(const float* pitch, unsigned long frames, const float* amount, const float* keyTracking);
    // The retrigger block as the note starts process looks for.
    void takeNoteStarts(const ParameterInput& retrigger) noexcept;
    // The cutoff block's samples the main filter reads, from semitones into hertz.
    void hertzWhereDesigned(float* cutoff, unsigned long frames);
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
    // The block between begin and the last part.
    float* pending = nullptr;
    const float* pendingResonance = nullptr;
    unsigned long pendingChannel = 0;
    float highestCutoff = 0.0f; // semitones, 97 % of half the sample rate
    std::vector<bool> smootherAtRest; // per channel: settle on the next cutoff given
    const float* noteStarts = nullptr; // this block's retrigger block, not owned
};
