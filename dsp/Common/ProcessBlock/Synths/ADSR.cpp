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
    lastSteady.known = false;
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

bool ADSR::steadyAgain(const ParameterInput& gate, const ParameterInput& peak, const ParameterInput& retrigger,
                       const ADSRParameters& parameters, uint32_t (&bits)[5], bool& comparable) const noexcept
{
    // Only single values can be compared; a block that may move is looked at.
    auto single = [](const ParameterInput& input) { return !input.useBuffer || input.held; };
    comparable = single(gate) && single(peak) && single(parameters.sustain) && !parameters.decay.useBuffer
                 && (!this->retrigger || (single(retrigger) && retrigger.first() == 0.0f));
    if (!comparable)
        return false;
    // Value by value: an array of floats written and read back as bytes would wait on the stores.
    auto bitsOf = [](float value) {
        uint32_t b = 0;
        std::memcpy(&b, &value, sizeof b);
        return b;
    };
    bits[0] = bitsOf(level);
    bits[1] = bitsOf(gate.first());
    bits[2] = bitsOf(peak.first());
    bits[3] = bitsOf(parameters.sustain.first());
    bits[4] = bitsOf(parameters.decay.value);
    bool same = lastSteady.known && lastSteady.state == state && lastSteady.gateWasOn == gateWasOn;
    for (size_t k = 0; k < 5; ++k)
        same = same && bits[k] == lastSteady.bits[k];
    return same;
}

void ADSR::prepare(Inputs& in, unsigned long frames, const ParameterInput& gateInput,
                   const ParameterInput& peakInput, const ParameterInput& retriggerInput,
                   const ADSRParameters& parameters)
{
    // A note in progress keeps the attack time it started with.
    if (state == Release || state == FastRelease)
        latchedAttackTime = parameters.attack.first();

    uint32_t bits[5] = {};
    bool comparable = false;
    if (frames > 0 && steadyAgain(gateInput, peakInput, retriggerInput, parameters, bits, comparable))
    {
        in.steady = true;
        return;
    }

    auto rate = [&in](Inputs::Stream stream, size_t constant, const float* block, float value) {
        if (block != nullptr)
        {
            in.data[stream] = block;
            in.stride[stream] = 1;
            return;
        }
        in.rates[constant] = value;
        in.data[stream] = &in.rates[constant];
        in.stride[stream] = 0;
    };
    if (perSampleAttack && parameters.attack.useBuffer)
        rate(Inputs::AttackRate, 0, fillRates(attackRates.get(), parameters.attack.buffer, frames), 0.0f);
    else
        rate(Inputs::AttackRate, 0, nullptr, cachedRate(attackCache, latchedAttackTime));
    if (parameters.decay.useBuffer)
        rate(Inputs::DecayRate, 1, fillRates(decayRates.get(), parameters.decay.buffer, frames), 0.0f);
    else
        rate(Inputs::DecayRate, 1, nullptr, cachedRate(decayCache, parameters.decay.value));
    if (parameters.release.useBuffer)
        rate(Inputs::ReleaseRate, 2, fillRates(releaseRates.get(), parameters.release.buffer, frames), 0.0f);
    else
        rate(Inputs::ReleaseRate, 2, nullptr, cachedRate(releaseCache, parameters.release.value));

    auto input = [&in](Inputs::Stream stream, const ParameterInput& from) {
        const Stream s = streamOf(from);
        in.data[stream] = s.data;
        in.stride[stream] = s.stride;
    };
    input(Inputs::Sustain, parameters.sustain);
    input(Inputs::Gate, gateInput);
    input(Inputs::Peak, peakInput);
    input(Inputs::Retrigger, retriggerInput);

    in.steady = holdsSteady(frames, gateInput, peakInput, retriggerInput, parameters.sustain,
                            in.data[Inputs::DecayRate], in.stride[Inputs::DecayRate]);
    lastSteady.known = in.steady && comparable;
    if (lastSteady.known)
    {
        lastSteady.state = state;
        lastSteady.gateWasOn = gateWasOn;
        for (size_t k = 0; k < 5; ++k)
            lastSteady.bits[k] = bits[k];
    }
}

ParameterInput ADSR::render(float* out, unsigned long frames, ParameterInput gateInput, ParameterInput peakInput,
                            ParameterInput retriggerInput, ADSRParameters parameters)
{
    Inputs inputs;
    prepare(inputs, frames, gateInput, peakInput, retriggerInput, parameters);
    // Every sample would repeat the level: a held note at its sustain, or an envelope at rest.
    if (inputs.steady)
        return ParameterInput::fromValue(squareOutput ? level * level : level);
    renderMoving(out, frames, inputs);
    return ParameterInput::fromBuffer(out);
}

void ADSR::renderMoving(float* out, unsigned long frames, const Inputs& in)
{
    const size_t from = attackAhead(out, frames, in);
    stepRules(out, from, frames, in);
    if (squareOutput)
        SignalProcessing::powTwo(out, frames);
}

void ADSR::stepRules(float* out, size_t from, size_t frames, const Inputs& in)
{
    const Stream gate { in.data[Inputs::Gate], in.stride[Inputs::Gate] };
    const Stream peak { in.data[Inputs::Peak], in.stride[Inputs::Peak] };
    const Stream sustain { in.data[Inputs::Sustain], in.stride[Inputs::Sustain] };
    const Stream attackRate { in.data[Inputs::AttackRate], in.stride[Inputs::AttackRate] };
    const Stream decayRate { in.data[Inputs::DecayRate], in.stride[Inputs::DecayRate] };
    const Stream releaseRate { in.data[Inputs::ReleaseRate], in.stride[Inputs::ReleaseRate] };
    const Stream retriggerSignal { in.data[Inputs::Retrigger], in.stride[Inputs::Retrigger] };

    // The state machine runs on locals; the members are written back once after the loop.
    float lvl = level;
    ADSRState st = state;
    bool wasOn = gateWasOn;
    float releaseFrom = releaseStartLevel;

    auto stepTo = [&lvl](float x, float low, float high) { lvl = clampedLevel(x, low, high); };

    for (size_t i = from; i < frames; ++i)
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
        else if (retrigger && retriggerSignal[i] != 0.0f)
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
}

size_t ADSR::attackAhead(float* out, size_t frames, const Inputs& in)
{
    // Past a note's start at the first sample, with the gate open, one peak and one attack rate
    // throughout and no pulse, nothing but the attack rule applies until the level reaches the peak.
    if (frames == 0 || in.stride[Inputs::AttackRate] != 0
        || (retrigger && (in.stride[Inputs::Retrigger] != 0 || in.data[Inputs::Retrigger][0] != 0.0f)))
        return 0;
    const float* gate = in.data[Inputs::Gate];
    const float* peak = in.data[Inputs::Peak];
    const float p = peak[0];
    // Without an early exit, so that the look goes through a block vectors at a time.
    bool closes = false, moves = false;
    for (size_t i = 0, n = in.stride[Inputs::Gate] != 0 ? frames : 1; i < n; ++i)
        closes |= gate[i] == 0.0f;
    for (size_t i = 0, n = in.stride[Inputs::Peak] != 0 ? frames : 1; i < n; ++i)
        moves |= !(peak[i] == p);
    if (closes || moves)
        return 0;
    size_t done = 0;
    if (gate[0] == 1.0f && !gateWasOn)
    {
        stepRules(out, 0, 1, in);
        done = 1;
    }
    if (state != Attack)
        return done;
    return attackRun(out, done, frames, p, in.data[Inputs::AttackRate][0]);
}

size_t ADSR::attackRun(float* out, size_t from, size_t frames, float peak, float rate)
{
    // Each step adds the same rate x peak to the level, and where that sum stays inside one
    // binade of the level (between two powers of two), it rounds onto that binade's grid the same
    // way at every step, but for a tie, which rounds by the parity of the level: there the level
    // climbs in equal steps, a ramp worked out at once with the bits of the steps one by one.
    const float step = rate * peak;
    float lvl = level;
    size_t i = from;
    while (i < frames)
    {
        if (lvl == peak)
            break; // the decay begins here, by the full rules
        if (!(peak > lvl))
        {
            // A peak below the level holds it: the attack never lowers the envelope.
            SignalProcessing::fill(out + i, lvl, frames - i);
            i = frames;
            break;
        }
        size_t count = 0;
        float climb = 0.0f;
        if (lvl >= 0x1p-103f && lvl < 0x1p127f && step > 0.0f && step <= FLT_MAX)
        {
            // The level's binade from its exponent bits: its last place and the power of two above.
            // Inside one binade the difference of two values' bits counts the places between them.
            auto bitsOf = [](float x) {
                uint32_t b = 0;
                std::memcpy(&b, &x, sizeof b);
                return b;
            };
            auto valueOf = [](uint32_t b) {
                float x = 0.0f;
                std::memcpy(&x, &b, sizeof x);
                return x;
            };
            const uint32_t levelBits = bitsOf(lvl), exponent = levelBits & 0x7f800000u;
            const float place = valueOf(exponent - (23u << 23)), top = valueOf(exponent + (1u << 23));
            const float limit = peak < top ? peak : top;
            const float next = lvl + step;
            climb = next - lvl;
            if (next < limit && climb > 0.0f && std::fabs(step - climb) != 0.5f * place)
            {
                // Steps j = 1, 2, ... while lvl + j x climb stays below the limit, all on the grid.
                const uint32_t room = bitsOf(limit) - levelBits, stride = bitsOf(next) - levelBits;
                count = std::min<size_t>((room - 1) / stride, frames - i);
            }
        }
        if (count == 0)
        {
            out[i++] = lvl;
            lvl = clampedLevel(lvl + step, 0.0f, peak);
            continue;
        }
        SignalProcessing::ramp(lvl, climb, out + i, count);
        lvl += (float) (int32_t) count * climb;
        i += count;
    }
    level = lvl;
    return i;
}

namespace
{
// Four envelopes a group, one SSE register on the baseline instruction set, and two groups
// worked side by side. Every rule of renderMoving runs in every lane and each lane keeps the
// result its state chooses; each operation is that of the scalar rule, so each lane has the bits
// of its envelope alone.
constexpr size_t envelopeWidth = 4;
typedef float Levels __attribute__((vector_size(4 * envelopeWidth)));
typedef int32_t Masks __attribute__((vector_size(4 * envelopeWidth)));

inline Levels choose(Masks m, Levels yes, Levels no) noexcept
{
    return (Levels) ((m & (Masks) yes) | (~m & (Masks) no));
}
inline Masks choose(Masks m, Masks yes, Masks no) noexcept { return (m & yes) | (~m & no); }

inline Levels silencedLanes(Levels v) noexcept
{
    const Levels magnitude = (Levels) ((Masks) v & 0x7fffffff);
    return choose(magnitude < ADSR::silenceThreshold, Levels {}, v);
}

// std::min(std::max(x, low), high), then silenced.
inline Levels clampedLanes(Levels x, Levels low, Levels high) noexcept
{
    const Levels raised = choose(x < low, low, x);
    return silencedLanes(choose(high < raised, high, raised));
}

inline Levels decayedLanes(Levels lvl, Levels target, Levels rate) noexcept
{
    const Levels v = lvl + (target - lvl) * rate;
    const Levels moved = choose(lvl > target, clampedLanes(v, target, Levels {} + 1.0f), clampedLanes(v, Levels {}, target));
    return choose(lvl == target, lvl, choose(v == lvl, silencedLanes(target), moved));
}

inline Levels fallenLanes(Levels lvl, Levels peak) noexcept
{
    const Levels v = lvl - peak * (1.0f / 128.0f);
    return choose(v == lvl, Levels {}, clampedLanes(v, Levels {}, Levels {} + 1.0f));
}

// One group: its lanes, its inputs and the state machines' locals.
struct EnvelopeGroup
{
    using Inputs = ADSR::Inputs;

    // Lanes past `used` repeat the first lane and are never written back.
    void load(ADSR::Lane* const* group, size_t count) noexcept
    {
        used = count;
        float start[2][envelopeWidth];
        int32_t flags[3][envelopeWidth];
        for (size_t k = 0; k < envelopeWidth; ++k)
        {
            lane[k] = group[k < used ? k : 0];
            const Inputs& in = lane[k]->inputs;
            for (size_t s = 0; s < Inputs::streamCount; ++s)
            {
                data[s][k] = in.data[s];
                mask[s][k] = in.stride[s] != 0 ? ~(size_t) 0 : 0;
                gathered[s] = gathered[s] || in.stride[s] != 0;
            }
            const ADSR& e = *lane[k]->envelope;
            start[0][k] = e.level;
            start[1][k] = e.releaseStartLevel;
            flags[0][k] = (int32_t) e.state;
            flags[1][k] = e.gateWasOn ? -1 : 0;
            flags[2][k] = (e.resumeFromLevel ? 1 : 0) | (e.retrigger ? 2 : 0);
        }
        std::memcpy(&lvl, start[0], sizeof lvl);
        std::memcpy(&releaseFrom, start[1], sizeof releaseFrom);
        std::memcpy(&st, flags[0], sizeof st);
        std::memcpy(&wasOn, flags[1], sizeof wasOn);
        Masks options;
        std::memcpy(&options, flags[2], sizeof options);
        resume = (options & 1) != 0;
        retriggers = (options & 2) != 0;
        for (size_t s = 0; s < Inputs::streamCount; ++s)
            held[s] = read(s, 0);
    }

    Levels read(size_t s, size_t i) const noexcept
    {
        return Levels { data[s][0][i & mask[s][0]], data[s][1][i & mask[s][1]], data[s][2][i & mask[s][2]],
                        data[s][3][i & mask[s][3]] };
    }
    Levels input(size_t s, size_t i) const noexcept { return gathered[s] ? read(s, i) : held[s]; }

    // The rules a stretch of samples can need: a lane runs only the rules of the states it may be
    // in, and releases and starts only where they can happen.
    enum Rule : int
    {
        AttackRule = 1,
        DecayRule = 2,
        ReleaseRule = 4,
        FallRule = 8, // Fade and FastRelease
        EventRule = 16,
        AllRules = 31,
    };

    // One past the last sample at which a lane may release or start its note: a gate that moves
    // from the state the envelope left it in, or a pulse. Past it every gate holds and no pulse
    // comes, so nothing releases or starts.
    size_t eventEnd(unsigned long frames) const noexcept
    {
        size_t end = 0;
        for (size_t k = 0; k < used; ++k)
        {
            const ADSR& e = *lane[k]->envelope;
            const Inputs& in = lane[k]->inputs;
            const float* gate = in.data[Inputs::Gate];
            const float g = gate[0];
            if ((g == 0.0f && e.gateWasOn && e.state != ADSR::FastRelease) || (g == 1.0f && !e.gateWasOn))
                end = std::max<size_t>(end, 1);
            if (in.stride[Inputs::Gate] != 0)
                for (size_t i = frames; i-- > std::max<size_t>(end, 1);)
                    if (gate[i] != gate[i - 1])
                    {
                        end = i + 1;
                        break;
                    }
            if (!e.retrigger)
                continue;
            const float* pulses = in.data[Inputs::Retrigger];
            if (in.stride[Inputs::Retrigger] == 0)
            {
                if (pulses[0] != 0.0f)
                    return frames;
                continue;
            }
            for (size_t i = frames; i-- > end;)
                if (pulses[i] != 0.0f)
                {
                    end = i + 1;
                    break;
                }
        }
        return end;
    }

    // The rules of the states the lanes are in now, with the states they can move on to.
    int rules() const noexcept
    {
        int needed = 0;
        for (size_t k = 0; k < used; ++k)
            switch ((ADSR::ADSRState) st[k])
            {
                case ADSR::Attack: needed |= AttackRule | DecayRule; break;
                case ADSR::Decay: needed |= DecayRule; break;
                case ADSR::Release: needed |= ReleaseRule; break;
                case ADSR::Fade: needed |= FallRule | AttackRule | DecayRule; break;
                default: needed |= FallRule; break;
            }
        return needed;
    }

    template <int Rules>
    void step(size_t i) noexcept
    {
        constexpr bool events = (Rules & EventRule) != 0;
        constexpr bool attack = events || (Rules & AttackRule) != 0;
        constexpr bool decay = events || (Rules & DecayRule) != 0;
        constexpr bool release = events || (Rules & ReleaseRule) != 0;
        constexpr bool fall = events || (Rules & FallRule) != 0;
        const Levels zero {}, one = zero + 1.0f;
        const Masks attackValue = Masks {} + (int32_t) ADSR::Attack, decayValue = Masks {} + (int32_t) ADSR::Decay;
        const Masks releaseValue = Masks {} + (int32_t) ADSR::Release, fadeValue = Masks {} + (int32_t) ADSR::Fade;
        const Masks fastReleaseValue = Masks {} + (int32_t) ADSR::FastRelease;
        const Levels g = input(Inputs::Gate, i);
        const Levels p = input(Inputs::Peak, i);

        for (size_t k = 0; k < used; ++k)
            lane[k]->out[i] = lvl[k]; // every rule outputs the level before this sample's update

        Levels decayed {}, attacked {}, fallen {}, released {};
        Masks attackState {};
        if (decay)
            decayed = decayedLanes(lvl, input(Inputs::Sustain, i) * p, input(Inputs::DecayRate, i));
        if (attack)
        {
            const Masks atPeak = lvl == p;
            const Levels raised =
                choose(p > lvl, clampedLanes(lvl + input(Inputs::AttackRate, i) * p, zero, p), lvl);
            attacked = choose(atPeak, decayed, raised);
            attackState = choose(atPeak, decayValue, attackValue);
        }
        if (fall)
            fallen = fallenLanes(lvl, p);
        const Masks nonzero = lvl != zero;

        Masks releasing {}, starting {};
        Levels from = releaseFrom;
        if (events)
        {
            releasing = (g == zero) & wasOn & (st != fastReleaseValue);
            starting = ~releasing & (((g == one) & ~wasOn) | (retriggers & (input(Inputs::Retrigger, i) != zero)));
            from = choose(releasing, lvl, releaseFrom);
        }
        if (release)
            released = choose(nonzero, clampedLanes(lvl - from * input(Inputs::ReleaseRate, i), zero, one), lvl);

        // The rule of each lane's state; a lane is never in a state whose rule did not run.
        Levels ruled = fall ? fallen : lvl;
        Masks ruledState = st;
        if (fall)
            ruledState = choose(st == fadeValue, choose(lvl == zero, attackValue, st), st);
        if (release)
            ruled = choose(st == releaseValue, released, ruled);
        if (decay)
            ruled = choose(st == decayValue, decayed, ruled);
        if (attack)
        {
            const Masks inAttack = st == attackValue;
            ruled = choose(inAttack, attacked, ruled);
            ruledState = choose(inAttack, attackState, ruledState);
        }

        if (events)
        {
            const Levels startLevel = choose(resume, attacked, choose(nonzero, fallen, lvl));
            const Masks startState = choose(resume, attackState, choose(nonzero, fadeValue, attackValue));
            lvl = choose(releasing, released, choose(starting, startLevel, ruled));
            st = choose(releasing, releaseValue, choose(starting, startState, ruledState));
            releaseFrom = from;
        }
        else
        {
            lvl = ruled;
            st = ruledState;
        }
        wasOn = g != zero;
    }

    void store(unsigned long frames) noexcept
    {
        for (size_t k = 0; k < used; ++k)
        {
            ADSR& e = *lane[k]->envelope;
            e.level = lvl[k];
            e.state = (ADSR::ADSRState) st[k];
            e.gateWasOn = wasOn[k] != 0;
            e.releaseStartLevel = releaseFrom[k];
            if (e.squareOutput)
                SignalProcessing::powTwo(lane[k]->out, frames);
            lane[k]->result = ParameterInput::fromBuffer(lane[k]->out);
        }
    }

    ADSR::Lane* lane[envelopeWidth];
    size_t used = 0;
    const float* data[Inputs::streamCount][envelopeWidth];
    size_t mask[Inputs::streamCount][envelopeWidth];
    bool gathered[Inputs::streamCount] = {};
    Levels held[Inputs::streamCount];
    Levels lvl, releaseFrom;
    Masks st, wasOn, resume, retriggers;
};

// Up to two groups of envelopes, their sample loops interleaved.
template <int Rules>
void stepGroups(EnvelopeGroup* groups, size_t groupCount, size_t from, size_t to) noexcept
{
    for (size_t i = from; i < to; ++i)
        for (size_t g = 0; g < groupCount; ++g)
            groups[g].step<Rules>(i);
}

// The lanes' rules from sample `from` on, which every lane's samples before it already hold.
void renderGroups(ADSR::Lane* const* lanes, size_t count, size_t from, unsigned long frames)
{
    EnvelopeGroup groups[2];
    const size_t groupCount = count > envelopeWidth ? 2 : 1;
    groups[0].load(lanes, std::min(count, envelopeWidth));
    if (groupCount == 2)
        groups[1].load(lanes + envelopeWidth, count - envelopeWidth);

    using R = EnvelopeGroup::Rule;
    size_t events = groups[0].eventEnd(frames);
    if (groupCount == 2)
        events = std::max(events, groups[1].eventEnd(frames));
    events = std::max(events, from);
    stepGroups<R::AllRules>(groups, groupCount, from, events);

    const int rules = groupCount == 2 ? groups[0].rules() | groups[1].rules() : groups[0].rules();
    if ((rules & ~R::DecayRule) == 0)
        stepGroups<R::DecayRule>(groups, groupCount, events, frames);
    else if ((rules & ~(R::AttackRule | R::DecayRule)) == 0)
        stepGroups<R::AttackRule | R::DecayRule>(groups, groupCount, events, frames);
    else if ((rules & ~(R::ReleaseRule | R::FallRule)) == 0)
        stepGroups<R::ReleaseRule | R::FallRule>(groups, groupCount, events, frames);
    else
        stepGroups<R::AttackRule | R::DecayRule | R::ReleaseRule | R::FallRule>(groups, groupCount, events, frames);

    for (size_t g = 0; g < groupCount; ++g)
        groups[g].store(frames);
}
} // namespace

bool ADSR::rendersAlike(const Lane& a, const Start& x, const Lane& b, unsigned long frames) noexcept
{
    const ADSR& y = *b.envelope;
    auto same = [](float p, float q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    if (x.state != y.state || x.gateWasOn != y.gateWasOn || !same(x.level, y.level)
        || !same(x.releaseStartLevel, y.releaseStartLevel) || x.squareOutput != y.squareOutput
        || x.resumeFromLevel != y.resumeFromLevel || x.retrigger != y.retrigger)
        return false;
    // The pulses are read only while the retrigger flag is set.
    auto read = [&x](size_t s) { return s != Inputs::Retrigger || x.retrigger; };
    // Single values first: they tell most envelopes apart before any block is compared.
    for (size_t s = 0; s < Inputs::streamCount; ++s)
        if (read(s) && (a.inputs.stride[s] != b.inputs.stride[s]
                        || (a.inputs.stride[s] == 0 && !same(*a.inputs.data[s], *b.inputs.data[s]))))
            return false;
    for (size_t s = 0; s < Inputs::streamCount; ++s)
    {
        const float *p = a.inputs.data[s], *q = b.inputs.data[s];
        if (read(s) && a.inputs.stride[s] != 0 && p != q && std::memcmp(p, q, frames * sizeof(float)) != 0)
            return false;
    }
    return true;
}

void ADSR::renderLanes(Lane* lanes, size_t count, unsigned long frames)
{
    // Every envelope of a full voice manager in one chunk, so that alike envelopes are found
    // across all its voices.
    constexpr size_t chunk = 128;
    for (size_t first = 0; first < count; first += chunk)
    {
        Lane* moving[chunk];
        size_t movingCount = 0;
        // Envelopes that render alike (the operators of a chord's notes, struck alike) are rendered
        // once each and the others take their samples and state.
        Lane* rendered[chunk];
        // Where each rendered envelope started: a note's attack is rendered at once (attackAhead),
        // and the envelopes of a chord's other notes compare with its start, not its end.
        Start started[chunk];
        Lane* copies[chunk];
        Lane* originals[chunk];
        size_t renderedCount = 0, copyCount = 0;
        // The voices hand out their envelopes in one order, so that the envelope alike to a lane
        // is mostly the one after the last found; the look starts there. At most one rendered
        // envelope is alike to a lane (those rendered are alike to none before them), so where
        // it starts changes nothing but the count of comparisons.
        size_t lastFound = 0;
        for (size_t k = first; k < count && k < first + chunk; ++k)
        {
            Lane& lane = lanes[k];
            ADSR& e = *lane.envelope;
            e.prepare(lane.inputs, frames, lane.gate, lane.peak, lane.retrigger, lane.parameters);
            if (lane.inputs.steady)
            {
                lane.result = ParameterInput::fromValue(e.squareOutput ? e.level * e.level : e.level);
                continue;
            }
            lane.result = ParameterInput::fromBuffer(lane.out);
            size_t r = renderedCount;
            for (size_t tried = 0, at = lastFound + 1; tried < renderedCount; ++tried, ++at)
            {
                at = at < renderedCount ? at : 0;
                if (rendersAlike(*rendered[at], started[at], lane, frames))
                {
                    r = at;
                    break;
                }
            }
            if (r < renderedCount)
            {
                copies[copyCount] = &lane;
                originals[copyCount++] = rendered[r];
                lastFound = r;
                continue;
            }
            lastFound = renderedCount;
            started[renderedCount] = e.start();
            rendered[renderedCount++] = &lane;
            lane.start = e.attackAhead(lane.out, frames, lane.inputs);
            if (lane.start < frames)
            {
                // Kept in order of where the rules take over (the notes of a chord share it).
                size_t at = movingCount++;
                for (; at > 0 && moving[at - 1]->start > lane.start; --at)
                    moving[at] = moving[at - 1];
                moving[at] = &lane;
            }
            else if (e.squareOutput)
                SignalProcessing::powTwo(lane.out, frames);
        }
        if (movingCount == 1)
        {
            // A lone envelope takes the scalar loop.
            Lane& lane = *moving[0];
            lane.envelope->stepRules(lane.out, lane.start, frames, lane.inputs);
            if (lane.envelope->squareOutput)
                SignalProcessing::powTwo(lane.out, frames);
        }
        else
            for (size_t g = 0; g < movingCount;)
            {
                size_t n = 1;
                while (n < 2 * envelopeWidth && g + n < movingCount && moving[g + n]->start == moving[g]->start)
                    ++n;
                renderGroups(moving + g, n, moving[g]->start, frames);
                g += n;
            }
        for (size_t c = 0; c < copyCount; ++c)
        {
            const ADSR& from = *originals[c]->envelope;
            ADSR& to = *copies[c]->envelope;
            // Where the original's owner may write into its samples later in the block, a copy.
            if (copies[c]->readsResultOnly && originals[c]->readsResultOnly)
                copies[c]->result = ParameterInput::fromBuffer(originals[c]->out);
            else
                SignalProcessing::copy(originals[c]->out, copies[c]->out, frames);
            to.level = from.level;
            to.state = from.state;
            to.gateWasOn = from.gateWasOn;
            to.releaseStartLevel = from.releaseStartLevel;
        }
    }
}
} // namespace KrelixDSP
