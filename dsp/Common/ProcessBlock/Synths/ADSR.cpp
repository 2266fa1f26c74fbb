#include "dsp/Common/ProcessBlock/Synths/ADSR.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

namespace KrelixDSP
{
namespace
{
// A per-sample input: a block with stride 1, or one constant with stride 0.
struct Stream
{
    const float* data;
    size_t stride;
    float operator[](size_t i) const noexcept { return data[i * stride]; }
};

// A held block is read at its first sample.
Stream streamOf(const ParameterInput& input) noexcept
{
    if (!input.useBuffer)
        return { &input.value, 0 };
    return { input.buffer, input.held ? (size_t) 0 : (size_t) 1 };
}

bool holdsOneValue(const ParameterInput& input) noexcept { return !input.useBuffer || input.held; }

float silenced(float v) noexcept { return std::fabs(v) < ADSR::silenceThreshold ? 0.0f : v; }

float clampedLevel(float x, float low, float high) noexcept { return silenced(std::min(std::max(x, low), high)); }

// The one-pole step shrinks with the distance to the target until it rounds away and the level
// would stall short of the target (up to several percent with long decays): from there it lands.
float decayedLevel(float level, float target, float rate) noexcept
{
    if (level == target)
        return level;
    const float v = level + (target - level) * rate;
    if (v == level)
        return silenced(target);
    return level > target ? clampedLevel(v, target, 1.0f) : clampedLevel(v, 0.0f, target);
}

// The quick fall of peak / 128 per sample. A peak too small to lower the level (0 above all) would
// hold it for ever, so such a fall ends at once.
float fallenLevel(float level, float peak) noexcept
{
    const float v = level - peak * (1.0f / 128.0f);
    return v == level ? 0.0f : clampedLevel(v, 0.0f, 1.0f);
}
} // namespace

ADSR::ADSR()
    : attackRates(new float[SignalProcessing::maxFrames]()),
      decayRates(new float[SignalProcessing::maxFrames]()),
      releaseRates(new float[SignalProcessing::maxFrames]())
{
}

ADSR::~ADSR() = default;

void ADSR::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    level = 0.0f;
    attackCache.known = decayCache.known = releaseCache.known = false;
}

void ADSR::clear()
{
    level = 0.0f;
    state = Release;
    gateWasOn = false;
}

float ADSR::rateForTime(float milliseconds) const noexcept
{
    // A time of exactly 0 means "in one sample"; anything else is at least 10 microseconds.
    if (milliseconds == 0.0f)
        return 1.0f;
    return (float) (1000.0 / (std::max((double) milliseconds, 0.01) * sampleRate));
}

float ADSR::cachedRate(RateCache& cache, float milliseconds) const noexcept
{
    if (!cache.known || std::memcmp(&cache.milliseconds, &milliseconds, sizeof milliseconds) != 0)
    {
        cache.known = true;
        cache.milliseconds = milliseconds;
        cache.rate = rateForTime(milliseconds);
    }
    return cache.rate;
}

const float* ADSR::fillRates(float* rates, const float* times, unsigned long frames) const noexcept
{
    SignalProcessing::clip(times, 0.01f, FLT_MAX, rates, frames);
    SignalProcessing::mul_s(rates, (float) sampleRate, rates, frames);
    SignalProcessing::s_div(1000.0f, rates, rates, frames);
    return rates;
}

bool ADSR::holdsSteady(unsigned long frames, const ParameterInput& gate, const ParameterInput& peak,
                       const ParameterInput& retriggerSignal, const ParameterInput& sustain, const float* decayRate,
                       size_t decayRateStride) const noexcept
{
    const bool holding = state == Decay && gateWasOn;
    const bool resting = state == Release && level == 0.0f && !gateWasOn;
    if (frames == 0 || !(holding || resting))
        return false;

    // The first sample decides most blocks before any pass over the inputs.
    const float firstGate = gate.first();
    if (resting && firstGate != 0.0f)
        return false;
    if (holding)
    {
        // Held: one decay step from the level must land on the level itself.
        if (firstGate == 0.0f)
            return false;
        if (decayedLevel(level, sustain.first() * peak.first(), decayRate[0]) != level)
            return false;
    }

    float low = 0.0f, high = 0.0f;
    auto constant = [&](const ParameterInput& input) {
        if (holdsOneValue(input))
        {
            low = high = input.first();
            return true;
        }
        SignalProcessing::minMax(input.buffer, &low, &high, frames);
        return low == high;
    };
    if (retrigger && !(constant(retriggerSignal) && low == 0.0f))
        return false;
    if (!constant(gate))
    {
        // The gate must never be 0 while held, and nowhere but 0 at rest.
        if (resting)
            return false;
        return (low > 0.0f || high < 0.0f) && constant(peak) && constant(sustain) &&
               (decayRateStride == 0 || constant(ParameterInput::fromBuffer(decayRate)));
    }
    if (resting)
        return low == 0.0f;
    // Held, the gate must never fall, and every input of the decay step must stay as it was.
    return (low > 0.0f || high < 0.0f) && constant(peak) && constant(sustain) &&
           (decayRateStride == 0 || constant(ParameterInput::fromBuffer(decayRate)));
}

void ADSR::process(float* out, unsigned long frames, const float* gate, const float* peak,
                   const float* retriggerSignal, ADSRParameters parameters)
{
    const ParameterInput result =
        render(out, frames, ParameterInput::fromBuffer(gate), ParameterInput::fromBuffer(peak),
               ParameterInput::fromBuffer(retriggerSignal), parameters);
    if (!result.useBuffer)
        SignalProcessing::fill(out, result.value, frames);
}

ParameterInput ADSR::render(float* out, unsigned long frames, ParameterInput gateInput, ParameterInput peakInput,
                            ParameterInput retriggerInput, ADSRParameters parameters)
{
    // A note in progress keeps the attack time it started with.
    if (state == Release || state == FastRelease)
        latchedAttackTime = parameters.attack.first();

    float attackConstant = 0.0f, decayConstant = 0.0f, releaseConstant = 0.0f;
    Stream attackRate { &attackConstant, 0 };
    if (perSampleAttack && parameters.attack.useBuffer)
        attackRate = { fillRates(attackRates.get(), parameters.attack.buffer, frames), 1 };
    else
        attackConstant = cachedRate(attackCache, latchedAttackTime);

    Stream decayRate { &decayConstant, 0 };
    if (parameters.decay.useBuffer)
        decayRate = { fillRates(decayRates.get(), parameters.decay.buffer, frames), 1 };
    else
        decayConstant = cachedRate(decayCache, parameters.decay.value);

    Stream releaseRate { &releaseConstant, 0 };
    if (parameters.release.useBuffer)
        releaseRate = { fillRates(releaseRates.get(), parameters.release.buffer, frames), 1 };
    else
        releaseConstant = cachedRate(releaseCache, parameters.release.value);

    const Stream sustain = streamOf(parameters.sustain);
    const Stream gate = streamOf(gateInput);
    const Stream peak = streamOf(peakInput);
    const float* retriggerSignal = retriggerInput.useBuffer ? retriggerInput.buffer : &retriggerInput.value;
    const size_t retriggerStride = retriggerInput.useBuffer ? 1 : 0;

    if (holdsSteady(frames, gateInput, peakInput, retriggerInput, parameters.sustain, decayRate.data,
                    decayRate.stride))
    {
        // Every sample would repeat the level: a held note at its sustain, or an envelope at rest.
        return ParameterInput::fromValue(squareOutput ? level * level : level);
    }

    // The state machine runs on locals; the members are written back once after the loop.
    float lvl = level;
    ADSRState st = state;
    bool wasOn = gateWasOn;
    float releaseFrom = releaseStartLevel;

    auto stepTo = [&lvl](float x, float low, float high) { lvl = clampedLevel(x, low, high); };

    for (unsigned long i = 0; i < frames; ++i)
    {
        const float g = gate[i];
        const float p = peak[i];
        out[i] = lvl; // every rule outputs the level before this sample's update

        auto decayStep = [&] { lvl = decayedLevel(lvl, sustain[i] * p, decayRate[i]); };
        auto attackStep = [&] {
            if (lvl == p)
            {
                st = Decay;
                decayStep();
            }
            else if (p > lvl)
                stepTo(lvl + attackRate[i] * p, 0.0f, p);
            // A peak below the level holds it: the attack never lowers the envelope.
        };
        auto start = [&] {
            if (resumeFromLevel)
            {
                st = Attack;
                attackStep();
            }
            else if (lvl != 0.0f)
            {
                st = Fade;
                lvl = fallenLevel(lvl, p);
            }
            else
                st = Attack; // the attack begins with the next sample
        };
        auto releaseStep = [&] {
            st = Release;
            if (lvl != 0.0f)
                stepTo(lvl - releaseFrom * releaseRate[i], 0.0f, 1.0f);
        };

        if (g == 0.0f && wasOn && st != FastRelease)
        {
            releaseFrom = lvl;
            releaseStep();
        }
        else if (g == 1.0f && !wasOn)
            start();
        else if (retrigger && retriggerSignal[i * retriggerStride] != 0.0f)
            start();
        else
        {
            switch (st)
            {
                case Attack: attackStep(); break;
                case Decay: decayStep(); break;
                case Release: releaseStep(); break;
                case Fade:
                    if (lvl == 0.0f)
                        st = Attack;
                    lvl = fallenLevel(lvl, p);
                    break;
                case FastRelease: lvl = fallenLevel(lvl, p); break;
            }
        }
        wasOn = g != 0.0f;
    }

    level = lvl;
    state = st;
    gateWasOn = wasOn;
    releaseStartLevel = releaseFrom;

    if (squareOutput)
        SignalProcessing::powTwo(out, frames);
    return ParameterInput::fromBuffer(out);
}
} // namespace KrelixDSP
