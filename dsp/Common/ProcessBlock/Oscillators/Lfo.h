#pragma once

#include <cstdint>
#include <memory>

#include "dsp/Common/Math/RandomGenerator.h"
#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

// Low-frequency modulation source: six waveforms, free-running by rate, restarted by note
// triggers, or locked to the host's beat position; up to two channels with a stereo offset, an
// amount and an optional 100 Hz smoothing. Audio thread only, after init. The owner calls
// processContext once per sub-block, then process for channel 0, then for channel 1.
class Lfo : public ProcessBlock
{
public:
    enum Shape : int32_t
    {
        Sine = 0,
        Triangle = 1,
        RisingSaw = 2,
        FallingSaw = 3,
        Square = 4,
        RandomSteps = 5,
    };

    enum Mode : int32_t
    {
        Free = 0,
        Synced = 1,      // follows the host position while it plays, runs free while it is stopped
        Retriggered = 2, // free, restarted by every nonzero trigger sample
    };

    // Every block may be null, meaning absent.
    struct LfoParameters
    {
        const float* rate = nullptr;         // Hz, first sample only; read by the free modes
        const float* phaseOffset = nullptr;  // percent of the period, per sample; synced mode only
        const float* stereoOffset = nullptr; // cycles, first sample only
        const float* amount = nullptr;       // percent, per sample; absent is full amount
    };

    Lfo();
    ~Lfo() override;

    // At most two channels. Initialises the smoothing filter, so it belongs to preparation.
    void init(int numChannels, double newSampleRate) override;
    // Restarts the free phase, the random steps and the smoothing: the LFO as first prepared.
    void clear() override;

    // offset: samples from the start of the host block to the sub-block's first sample.
    void processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset);
    // Writes one channel (0 or 1) of the LFO into out (at most 4096 frames). Channel 0 comes first
    // in every block: the free form renders its phase once and channel 1 reuses it.
    void process(float* out, unsigned long frames, unsigned long channel, LfoParameters parameters,
                 const float* trigger);
    // process for a one-channel LFO whose block nobody reads past its first sample (a meter):
    // out[0] as process writes it, the rest left alone, and the LFO where process leaves it.
    void processFirst(float* out, unsigned long frames, LfoParameters parameters, const float* trigger);

    float getTempo() const noexcept { return tempo; }
    float getPhase() const noexcept { return (float) phase; }

    float beatsPerWholeNote = 4.0f;
    float syncRatio = 1.0f; // the synced period in whole notes, written before each call
    int32_t shape = Sine;
    int32_t mode = Free;
    bool smoothing = false;
    bool squareAmount = true;
    bool randomSteps = true; // runs the random-step generator of the free modes
    float minimumRate = 0.01f;
    RandomGenerator random; // the random steps' values; the owning kernel seeds it

private:
    // process with the samples from `written` on left unwritten.
    void render(float* out, unsigned long frames, unsigned long written, unsigned long channel,
                const LfoParameters& p, const float* trigger);
    void processSynced(float* out, unsigned long frames, unsigned long written, unsigned long channel,
                       const LfoParameters& p);
    void processFreePhase(float* out, unsigned long frames, unsigned long written, const LfoParameters& p,
                          const float* trigger);
    void advanceRandomSteps(unsigned long frames, float periodMs, const float* stereoOffset, const float* trigger);
    void applyFreeWaveform(float* out, unsigned long frames, unsigned long channel);
    static float endRandomStep(float elapsed, float halfPeriodMs) noexcept;

    // Cycles, in double precision between blocks: rounded to single precision once per block,
    // the rate would depend on how the host cuts its blocks.
    double phase = 0.0;
    std::unique_ptr<float[]> phaseCopy;
    std::unique_ptr<float[]> amountBlock;
    std::unique_ptr<float[]> scratch;            // the free random steps of channel 0, per sample
    std::unique_ptr<float[]> secondChannelSteps; // and of channel 1
    float randomElapsed = 99999.0f; // ms into the current random step
    float randomValues[2] = { 0.0f, 0.0f };
    double beatPosition = 0.0; // of the sub-block's first sample
    bool holdArmed[2] = { false, false };
    float heldValues[2] = { 0.0f, 0.0f };
    bool playing = false;
    float tempo = 120.0f; // the last valid one the host reported
    BiquadFilter smoothingFilter;
};
