#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dsp/Common/ProcessBlock/ProcessBlock.h"

namespace KrelixDSP
{
// Attack-decay-sustain-release envelope rendered from per-sample gate, peak and retrigger signals.
// Attack and release are straight lines, the decay approaches sustain x peak exponentially.
// Audio thread only; owners change the flags and `state` between calls.
class ADSR : public ProcessBlock
{
public:
    enum ADSRState : int32_t
    {
        Attack = 0,
        Decay = 1, // also the sustain phase
        Release = 2, // also the resting state at level 0
        Fade = 3, // quick fade to 0 before a new attack when resumeFromLevel is false
        FastRelease = 4, // quick fade to 0 on the owner's request (voice stealing)
    };

    // Times in milliseconds, sustain as a fraction of the peak level.
    struct ADSRParameters
    {
        ParameterInput attack;
        ParameterInput decay;
        ParameterInput sustain;
        ParameterInput release;
    };

    ADSR();
    ~ADSR() override;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;

    // Writes `frames` (at most 4096) envelope samples into out. gate and peak hold `frames`
    // samples; retrigger is read only while the retrigger flag is set.
    void process(float* out, unsigned long frames, const float* gate, const float* peak,
                 const float* retriggerSignal, ADSRParameters parameters);
    // The same with inputs that may be marked held (ParameterInput::held), which spares looking
    // through them. A block in which every sample would have one value comes back as that value
    // (fromValue) and out is left alone; otherwise the samples are in out (fromBuffer(out)).
    ParameterInput render(float* out, unsigned long frames, ParameterInput gate, ParameterInput peak,
                          ParameterInput retriggerSignal, ADSRParameters parameters);

    // The block's inputs ready for the state machine: the rate of every time, and every input a
    // block read sample by sample (stride 1) or one value (stride 0).
    struct Inputs
    {
        enum Stream : size_t
        {
            Gate,
            Peak,
            Retrigger,
            Sustain,
            AttackRate,
            DecayRate,
            ReleaseRate,
            streamCount
        };
        const float* data[streamCount] = {};
        size_t stride[streamCount] = {};
        float rates[3] = {}; // the constant rates the rate streams point at
        bool steady = false; // every sample would repeat the level
    };
    // One envelope of renderLanes: render's arguments, and its answer in result.
    struct Lane
    {
        ADSR* envelope = nullptr;
        float* out = nullptr;
        ParameterInput gate, peak, retrigger;
        ADSRParameters parameters;
        ParameterInput result;
        // Set by an owner that reads the samples only through result, leaves them as they are
        // and is done with them when the block ends: an envelope that renders like another such
        // one then has result point at that one's samples instead of a copy in out.
        bool readsResultOnly = false;
        Inputs inputs; // scratch
        size_t start = 0; // scratch: where the full rules take over from the attack's ramps

        // render's arguments for that envelope, rendering into out.
        void take(ADSR& from, float* into, const ParameterInput& gateSignal, const ParameterInput& peakSignal,
                  const ParameterInput& retriggerSignal, const ADSRParameters& times) noexcept
        {
            envelope = &from;
            out = into;
            gate = gateSignal;
            peak = peakSignal;
            retrigger = retriggerSignal;
            parameters = times;
            readsResultOnly = false;
        }
    };
    // render for many envelopes side by side, each with the samples and state render gives it
    // alone: each envelope's level waits on its previous value, and envelopes side by side fill
    // those waits.
    static void renderLanes(Lane* lanes, size_t count, unsigned long frames);

    // Levels below this become exactly 0. Owners call an envelope finished only at level 0, and a
    // sustain of 0 otherwise decays geometrically into a level that never reaches it. -360 dB is
    // far below hearing, and keeps the squared output (at least 1e-36) out of the subnormal range.
    static constexpr float silenceThreshold = 1e-18f;

    bool squareOutput = true;
    bool resumeFromLevel = true;
    bool retrigger = false;
    bool perSampleAttack = false;
    ADSRState state = Release;
    float latchedAttackTime = 0.0f;
    float level = 0.0f;
    bool gateWasOn = false;
    float releaseStartLevel = 1.0f;

private:
    // render's work before the samples; inputs must stay where it is while they are read.
    void prepare(Inputs& inputs, unsigned long frames, const ParameterInput& gate, const ParameterInput& peak,
                 const ParameterInput& retrigger, const ADSRParameters& parameters);
    // What a render starts from besides its inputs: every rule reads nothing else.
    struct Start
    {
        ADSRState state;
        bool gateWasOn;
        float level;
        float releaseStartLevel;
        bool squareOutput, resumeFromLevel, retrigger;
    };
    Start start() const noexcept
    {
        return { state, gateWasOn, level, releaseStartLevel, squareOutput, resumeFromLevel, retrigger };
    }
    // Whether two prepared lanes give the same samples and leave the same state, the first's
    // envelope having started from `from` (it may have rendered its attack already).
    static bool rendersAlike(const Lane& a, const Start& from, const Lane& b, unsigned long frames) noexcept;
    // The samples of a block that does not hold steady, from the prepared inputs.
    void renderMoving(float* out, unsigned long frames, const Inputs& inputs);
    // The rules sample by sample from `from` on, the output not yet squared.
    void stepRules(float* out, size_t from, size_t frames, const Inputs& inputs);
    // The leading samples of a block in which, past a note's start at its first sample, only the
    // attack rule applies (every input one value), rendered as the rules render them but in
    // ramps, unsquared; answers how many (0 for none). The rest of the block is the rules'.
    size_t attackAhead(float* out, size_t frames, const Inputs& inputs);
    size_t attackRun(float* out, size_t from, size_t frames, float peak, float rate);
    // The rate of a time, remembered: times rarely move, and each new one costs a division.
    struct RateCache
    {
        bool known = false;
        float milliseconds = 0.0f;
        float rate = 0.0f;
    };
    float rateForTime(float milliseconds) const noexcept;
    float cachedRate(RateCache& cache, float milliseconds) const noexcept;
    // Whether every sample of the block would repeat the level unchanged. An input known to hold
    // one value is read at its first sample only.
    bool holdsSteady(unsigned long frames, const ParameterInput& gate, const ParameterInput& peak,
                     const ParameterInput& retriggerSignal, const ParameterInput& sustain, const float* decayRate,
                     size_t decayRateStride) const noexcept;
    // Per-sample rates of a buffered time input; returns the block to read.
    const float* fillRates(float* rates, const float* times, unsigned long frames) const noexcept;

    RateCache attackCache, decayCache, releaseCache;
    // What the last steady block was steady on: a block with the same state and the same single
    // input values holds steady again, without the look.
    struct SteadyInputs
    {
        bool known = false;
        ADSRState state = Release;
        bool gateWasOn = false;
        uint32_t bits[5] = {}; // level, gate, peak, sustain, decay time
    } lastSteady;
    bool steadyAgain(const ParameterInput& gate, const ParameterInput& peak, const ParameterInput& retrigger,
                     const ADSRParameters& parameters, uint32_t (&bits)[5], bool& comparable) const noexcept;
    std::unique_ptr<float[]> attackRates;
    std::unique_ptr<float[]> decayRates;
    std::unique_ptr<float[]> releaseRates;
};
} // namespace KrelixDSP
