#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dsp/Common/Math/CosPi.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"

using SP = SignalProcessing;

namespace
{
// A feedback loop per lane, eight or four lanes wide: on the baseline instruction set eight lanes
// are two SSE registers worked side by side, four are one; with AVX2, eight are one register (see
// renderEightAvx2). The loop and all it calls are forced inline, so that each form compiles them
// for its own instruction set.
template <size_t Width>
struct Lanes
{
    typedef float Values __attribute__((vector_size(4 * Width)));
    typedef uint32_t Bits __attribute__((vector_size(4 * Width)));
};

// KrelixDSP::scaledCosPi in every lane: the same operations in the same order, so each lane has
// the bits of the scalar form.
// Vectors go by reference: passed by value, their calling convention would depend on the
// instruction set.
template <typename V, typename B>
[[gnu::always_inline]] inline void scaledCosPi(const V& x, const V& scale, V& result) noexcept
{
    using namespace KrelixDSP::CosPiDetail;
    const V shifted = x + roundingShift;
    const V r = x - (shifted - roundingShift);
    const V s = (V) ((B) scale ^ ((B) shifted << 31));
    const V r2 = r * r;
    const V r4 = r2 * r2;
    const V low = s + (s * c1) * r2;
    const V middle = (s * c2) * r4 + ((s * c3) * r2) * r4;
    const V high = ((s * c4) * r4) * r4;
    result = (low + middle) + high;
}

// The phase less its nearest whole number of cycles, in [-1/2, 1/2], for |phase| < 2^22: adding
// 1.5 x 2^23 rounds to a whole number. Two additions, where a truncation goes through the integer
// unit and back.
template <typename V>
[[gnu::always_inline]] inline void keepOffNearestCycle(V& phase) noexcept
{
    constexpr float roundingShift = KrelixDSP::CosPiDetail::roundingShift;
    phase = phase - ((phase + roundingShift) - roundingShift);
}

// The samples of a square of Width lanes by Width samples rearranged: element k of rows[j] becomes
// element j of rows[k], so that one vector holds a sample of every lane. In shuffles of two
// vectors, which each instruction set turns into its own.
template <size_t Width, typename V>
[[gnu::always_inline]] inline void transposeSquare(V (&r)[Width]) noexcept
{
    static_assert(Width == 4 || Width == 8, "squares of four or eight");
    if constexpr (Width == 8)
    {
        V t[8];
        for (size_t k = 0; k < 8; k += 2)
        {
            t[k] = __builtin_shufflevector(r[k], r[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
            t[k + 1] = __builtin_shufflevector(r[k], r[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
        }
        for (size_t k = 0; k < 8; k += 4)
        {
            r[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            r[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            r[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
            r[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
        }
        for (size_t k = 0; k < 4; ++k)
        {
            t[k] = __builtin_shufflevector(r[k], r[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            t[k + 4] = __builtin_shufflevector(r[k], r[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
        for (size_t k = 0; k < 8; ++k)
            r[k] = t[k];
    }
    else
    {
        const V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5), t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
        const V t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5), t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
        r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
        r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
        r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
    }
}

// One input of the lanes: a vector per sample gathered from each lane's block, or, when no lane
// has a block, one vector for the whole pass. A lane with one value in a gathered input reads
// that value at every sample, from a row of copies through a zero index mask.
template <size_t Width, typename V>
struct LaneInput
{
    [[gnu::always_inline]] inline void take(const FmOperator::FeedbackLane* const* lanes,
                                            ParameterInput FmOperator::FeedbackLane::*input) noexcept
    {
        float values[Width];
        for (size_t k = 0; k < Width; ++k)
        {
            const ParameterInput& in = lanes[k]->*input;
            gathered = gathered || in.useBuffer;
            for (size_t j = 0; j < Width; ++j)
                copies[k][j] = in.value;
            data[k] = in.useBuffer ? in.buffer : copies[k];
            mask[k] = in.useBuffer ? ~(size_t) 0 : 0;
            values[k] = in.value;
        }
        std::memcpy(&constant, values, sizeof constant);
    }

    // Sample i alone.
    [[gnu::always_inline]] inline void read(size_t i, V& v) const noexcept
    {
        if (!gathered)
        {
            v = constant;
            return;
        }
        for (size_t k = 0; k < Width; ++k)
            v[k] = data[k][i & mask[k]];
    }

    // The n samples from `from` on, one vector each.
    [[gnu::always_inline]] inline void read(size_t from, size_t n, V* out) const noexcept
    {
        size_t i = 0;
        for (; i + Width <= n; i += Width)
        {
            // In registers: stored in halves and read back whole, the rows would wait for the
            // stores to finish.
            V square[Width];
#pragma GCC unroll 8
            for (size_t k = 0; k < Width; ++k)
                std::memcpy(&square[k], data[k] + ((from + i) & mask[k]), sizeof(V));
            transposeSquare<Width, V>(square);
#pragma GCC unroll 8
            for (size_t k = 0; k < Width; ++k)
                out[i + k] = square[k];
        }
        for (; i < n; ++i)
            for (size_t k = 0; k < Width; ++k)
                out[i][k] = data[k][(from + i) & mask[k]];
    }

    const float* data[Width];
    size_t mask[Width];
    float copies[Width][Width];
    bool gathered = false;
    V constant;
};

// Lanes past `used` repeat the first lane and are never written back.
template <size_t Count>
[[gnu::always_inline]] inline void pickLanes(FmOperator::FeedbackLane* const* lanes, size_t used,
                                             const FmOperator::FeedbackLane* (&source)[Count]) noexcept
{
    for (size_t k = 0; k < Count; ++k)
        source[k] = lanes[k < used ? k : 0];
}

// One value of every lane.
template <size_t Width, typename V>
[[gnu::always_inline]] inline void gather(const FmOperator::FeedbackLane* const* source,
                                          float FmOperator::FeedbackLane::*field, V& values) noexcept
{
    float each[Width];
    for (size_t k = 0; k < Width; ++k)
        each[k] = source[k]->*field;
    std::memcpy(&values, each, sizeof values);
}

// One vector of Width lanes. Its chains leave the processor waiting long enough to gather each
// input and scatter each output lane by lane inside the loop.
template <size_t Width>
[[gnu::always_inline]] inline void renderLanes(FmOperator::FeedbackLane* const* lanes, size_t used,
                                               unsigned long frames) noexcept
{
    using V = typename Lanes<Width>::Values;
    using B = typename Lanes<Width>::Bits;
    using Lane = FmOperator::FeedbackLane;
    const Lane* source[Width];
    pickLanes(lanes, used, source);
    V phase, modulation, offset, frequencyScale, secondsPerSample;
    gather<Width>(source, &Lane::phase, phase);
    gather<Width>(source, &Lane::modulation, modulation);
    gather<Width>(source, &Lane::offset, offset);
    gather<Width>(source, &Lane::frequencyScale, frequencyScale);
    gather<Width>(source, &Lane::secondsPerSample, secondsPerSample);

    LaneInput<Width, V> amplitudeInput, feedbackInput, frequencyInput;
    amplitudeInput.take(source, &Lane::amplitude);
    feedbackInput.take(source, &Lane::feedback);
    frequencyInput.take(source, &Lane::frequency);
    // Inputs that hold for the pass are combined once, with the operations of the loop.
    const bool feedbackScaleHeld = !amplitudeInput.gathered && !feedbackInput.gathered;
    const V heldFeedbackScale = 2.0f * amplitudeInput.constant * feedbackInput.constant;
    const V heldIncrement = frequencyInput.constant * secondsPerSample;

    for (unsigned long i = 0; i < frames; ++i)
    {
        V amplitude, feedbackScale = heldFeedbackScale, increment = heldIncrement;
        amplitudeInput.read(i, amplitude);
        if (!feedbackScaleHeld)
        {
            V feedback;
            feedbackInput.read(i, feedback);
            feedbackScale = 2.0f * amplitude * feedback;
        }
        if (frequencyInput.gathered)
        {
            V frequency;
            frequencyInput.read(i, frequency);
            increment = (frequency * frequencyScale) * secondsPerSample;
        }
        const V x = 2.0f * phase + offset + modulation; // the modulation last: only it waits
        // The fed-back cosine first: of two ready operations the processor starts the older one,
        // and only this cosine holds up the next sample.
        scaledCosPi<V, B>(x, feedbackScale, modulation);
        V y;
        scaledCosPi<V, B>(x, amplitude, y);
        for (size_t k = 0; k < used; ++k)
            lanes[k]->out[i] = y[k];
        phase = phase + increment;
        keepOffNearestCycle(phase);
    }

    for (size_t k = 0; k < used; ++k)
    {
        lanes[k]->phase = phase[k];
        lanes[k]->modulation = modulation[k];
    }
}

// Groups vectors of Width lanes each, whose loops run interleaved: the chains of one group fill
// the waits of the other's, and no time is left to gather and scatter lane by lane. The inputs
// and outputs go through small blocks of a vector per sample instead, rearranged a square at a
// time before and after the loop, so that the loop itself only loads and stores whole vectors.
template <size_t Width, size_t Groups>
[[gnu::always_inline]] inline void renderInterleaved(FmOperator::FeedbackLane* const* lanes, size_t used,
                                                     unsigned long frames) noexcept
{
    using V = typename Lanes<Width>::Values;
    using B = typename Lanes<Width>::Bits;
    using Lane = FmOperator::FeedbackLane;
    using Input = LaneInput<Width, V>;
    const Lane* source[Width * Groups];
    pickLanes(lanes, used, source);
    V phase[Groups], modulation[Groups], offset[Groups], frequencyScale[Groups], secondsPerSample[Groups];
    for (size_t g = 0; g < Groups; ++g)
    {
        gather<Width>(source + g * Width, &Lane::phase, phase[g]);
        gather<Width>(source + g * Width, &Lane::modulation, modulation[g]);
        gather<Width>(source + g * Width, &Lane::offset, offset[g]);
        gather<Width>(source + g * Width, &Lane::frequencyScale, frequencyScale[g]);
        gather<Width>(source + g * Width, &Lane::secondsPerSample, secondsPerSample[g]);
    }

    // Held inputs, and those combined once when both hold, with the operations of the loop.
    Input amplitudeInput[Groups], feedbackInput[Groups], frequencyInput[Groups];
    bool amplitudeGathered = false, feedbackGathered = false, frequencyGathered = false;
    V heldFeedbackScale[Groups], heldIncrement[Groups];
    for (size_t g = 0; g < Groups; ++g)
    {
        amplitudeInput[g].take(source + g * Width, &Lane::amplitude);
        feedbackInput[g].take(source + g * Width, &Lane::feedback);
        frequencyInput[g].take(source + g * Width, &Lane::frequency);
        amplitudeGathered = amplitudeGathered || amplitudeInput[g].gathered;
        feedbackGathered = feedbackGathered || feedbackInput[g].gathered;
        frequencyGathered = frequencyGathered || frequencyInput[g].gathered;
        heldFeedbackScale[g] = 2.0f * amplitudeInput[g].constant * feedbackInput[g].constant;
        heldIncrement[g] = frequencyInput[g].constant * secondsPerSample[g];
    }
    const bool feedbackScaleHeld = !amplitudeGathered && !feedbackGathered;

    constexpr size_t chunk = 32;
    V amplitudes[Groups][chunk], feedbacks[Groups][chunk], frequencies[Groups][chunk], outputs[Groups][chunk];
    for (unsigned long from = 0; from < frames; from += chunk)
    {
        const size_t n = std::min<size_t>(chunk, frames - from);
        for (size_t g = 0; g < Groups; ++g)
        {
            if (amplitudeGathered)
                amplitudeInput[g].read(from, n, amplitudes[g]);
            if (feedbackGathered)
                feedbackInput[g].read(from, n, feedbacks[g]);
            if (frequencyGathered)
                frequencyInput[g].read(from, n, frequencies[g]);
        }
        // Each group's step written out: a loop over the groups would keep their state in memory.
        const auto step = [&](size_t i, auto group) __attribute__((always_inline)) {
            constexpr size_t g = decltype(group)::value;
            const V amplitude = amplitudeGathered ? amplitudes[g][i] : amplitudeInput[g].constant;
            V feedbackScale = heldFeedbackScale[g], increment = heldIncrement[g];
            if (!feedbackScaleHeld)
            {
                const V feedback = feedbackGathered ? feedbacks[g][i] : feedbackInput[g].constant;
                feedbackScale = 2.0f * amplitude * feedback;
            }
            if (frequencyGathered)
                increment = (frequencies[g][i] * frequencyScale[g]) * secondsPerSample[g];
            const V x = 2.0f * phase[g] + offset[g] + modulation[g]; // the modulation last: only it waits
            // The fed-back cosine first: of two ready operations the processor starts the older
            // one, and only this cosine holds up the next sample.
            scaledCosPi<V, B>(x, feedbackScale, modulation[g]);
            scaledCosPi<V, B>(x, amplitude, outputs[g][i]);
            phase[g] = phase[g] + increment;
            keepOffNearestCycle(phase[g]);
        };
        for (size_t i = 0; i < n; ++i)
        {
            step(i, std::integral_constant<size_t, 0>());
            if constexpr (Groups == 2)
                step(i, std::integral_constant<size_t, 1>());
        }
        for (size_t g = 0; g < Groups; ++g)
        {
            const size_t first = g * Width;
            if (first >= used)
                break;
            const size_t count = std::min(Width, used - first);
            size_t i = 0;
            for (; i + Width <= n; i += Width)
            {
                V square[Width];
#pragma GCC unroll 8
                for (size_t k = 0; k < Width; ++k)
                    square[k] = outputs[g][i + k];
                transposeSquare<Width, V>(square);
                for (size_t k = 0; k < count; ++k)
                    std::memcpy(lanes[first + k]->out + from + i, &square[k], sizeof(V));
            }
            for (; i < n; ++i)
                for (size_t k = 0; k < count; ++k)
                    lanes[first + k]->out[from + i] = outputs[g][i][k];
        }
    }

    for (size_t k = 0; k < used; ++k)
    {
        lanes[k]->phase = phase[k / Width][k % Width];
        lanes[k]->modulation = modulation[k / Width][k % Width];
    }
}

// Lanes of amplitude 0: every sample and every fed-back value is a zero, and only the phase runs
// on, sample by sample as in renderLanes.
template <size_t Width>
void advanceLanes(FmOperator::FeedbackLane* const* lanes, size_t used, unsigned long frames) noexcept
{
    using V = typename Lanes<Width>::Values;
    using Lane = FmOperator::FeedbackLane;
    const Lane* source[Width];
    pickLanes(lanes, used, source);
    V phase, frequencyScale, secondsPerSample;
    gather<Width>(source, &Lane::phase, phase);
    gather<Width>(source, &Lane::frequencyScale, frequencyScale);
    gather<Width>(source, &Lane::secondsPerSample, secondsPerSample);

    LaneInput<Width, V> frequencyInput;
    frequencyInput.take(source, &Lane::frequency);
    const V heldIncrement = frequencyInput.constant * secondsPerSample;
    for (unsigned long i = 0; i < frames; ++i)
    {
        V increment = heldIncrement;
        if (frequencyInput.gathered)
        {
            V frequency;
            frequencyInput.read(i, frequency);
            increment = (frequency * frequencyScale) * secondsPerSample;
        }
        phase = phase + increment;
        keepOffNearestCycle(phase);
    }

    for (size_t k = 0; k < used; ++k)
    {
        lanes[k]->phase = phase[k];
        lanes[k]->modulation = 0.0f;
        SP::clear(lanes[k]->out, frames);
    }
}

void renderEight(FmOperator::FeedbackLane* const* lanes, size_t used, unsigned long frames) noexcept
{
    renderLanes<8>(lanes, used, frames);
}

void renderFour(FmOperator::FeedbackLane* const* lanes, size_t used, unsigned long frames) noexcept
{
    renderLanes<4>(lanes, used, frames);
}

#if defined(__x86_64__) || defined(_M_X64)
// The eight lanes in one 256-bit register, for processors with AVX2 (chosen at run time with the
// vector kernels), and sixteen in two. The attribute brings no FMA, so every product still rounds
// before its sum and each lane keeps the bits of the scalar form. Everything the loop calls is
// inlined into it and compiled with it.
__attribute__((target("avx2"))) void renderEightAvx2(FmOperator::FeedbackLane* const* lanes, size_t used,
                                                     unsigned long frames) noexcept
{
    renderLanes<8>(lanes, used, frames);
}

__attribute__((target("avx2"))) void renderSixteenAvx2(FmOperator::FeedbackLane* const* lanes, size_t used,
                                                       unsigned long frames) noexcept
{
    renderInterleaved<8, 2>(lanes, used, frames);
}
#endif

using RenderLanes = void (*)(FmOperator::FeedbackLane* const*, size_t, unsigned long);

// Sixteen chains side by side, where a form for them is given, keep the processor busy; fewer take
// a narrower form, whose lanes cost less.
template <RenderLanes Sixteen, RenderLanes Eight, RenderLanes Four>
void inGroups(FmOperator::FeedbackLane* const* lanes, size_t count, unsigned long frames) noexcept
{
    constexpr size_t widest = Sixteen != nullptr ? 16 : 8;
    for (size_t first = 0; first < count; first += widest)
    {
        const size_t used = std::min<size_t>(widest, count - first);
        if (Sixteen != nullptr && used > 8)
            Sixteen(lanes + first, used, frames);
        else if (used > 4)
            Eight(lanes + first, used, frames);
        else
            Four(lanes + first, used, frames);
    }
}
} // namespace

FmOperator::FmOperator()
    : envelopeBlock(new float[SP::maxFrames]()), lastOutput((size_t) channels, 0.0f)
{
}

FmOperator::~FmOperator() = default;

void FmOperator::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    voice.init(numChannels, newSampleRate);
    envelope.init(1, newSampleRate);
    lastOutput.assign((size_t) numChannels, 0.0f);
}

void FmOperator::clear()
{
    voice.clear();
    envelope.clear();
    std::fill(lastOutput.begin(), lastOutput.end(), 0.0f);
}

void FmOperator::preProcessEnvelopes(const float* gate, const float* retrigger, const float* velocity,
                                     unsigned long frames, KrelixDSP::ADSR::ADSRParameters times)
{
    preProcessEnvelopes(ParameterInput::fromBuffer(gate), ParameterInput::fromBuffer(retrigger),
                        ParameterInput::fromBuffer(velocity), frames, times);
}

void FmOperator::preProcessEnvelopes(ParameterInput gate, ParameterInput retrigger, ParameterInput velocity,
                                     unsigned long frames, KrelixDSP::ADSR::ADSRParameters times)
{
    amplitudeEnvelope = envelope.render(envelopeBlock.get(), frames, gate, velocity, retrigger, times);
}

void FmOperator::envelopeLane(KrelixDSP::ADSR::Lane& lane, const ParameterInput& gate, const ParameterInput& retrigger,
                              const ParameterInput& velocity, const KrelixDSP::ADSR::ADSRParameters& times) noexcept
{
    lane.take(envelope, envelopeBlock.get(), gate, velocity, retrigger, times);
    // The envelope's samples are only read, through takeEnvelope's level, in this block.
    lane.readsResultOnly = true;
}

void FmOperator::process(float* out, unsigned long frames, unsigned long channel, FmOperatorParameters p)
{
    if (p.feedback != nullptr)
        processFeedback(out, frames, channel, p);
    else
        processBlock(out, frames, channel, p);
}

namespace
{
ParameterInput inputOf(const float* block, bool held) noexcept
{
    return held && block != nullptr ? ParameterInput::fromHeldBuffer(block) : ParameterInput::fromBuffer(block);
}
} // namespace

FmVoiceParameters FmOperator::voiceParameters(const FmOperatorParameters& p) const noexcept
{
    FmVoiceParameters v;
    if (fixed)
    {
        v.fixedFrequency = inputOf(p.fixedFrequency, p.fixedFrequencyHeld);
        v.multiplier = inputOf(p.multiplier, p.multiplierHeld);
    }
    else
    {
        v.pitch = inputOf(p.pitch, p.pitchHeld && p.pitchFrequency == nullptr);
        v.pitchFrequency = p.pitchFrequency;
        v.pitchFrequencyHeld = p.pitchHeld && p.pitchFrequency != nullptr;
        v.coarse = inputOf(p.coarse, p.coarseHeld);
        v.fine = inputOf(p.fine, p.fineHeld);
    }
    v.fixed = fixed;
    return v;
}

void FmOperator::processBlock(float* out, unsigned long frames, unsigned long channel, const FmOperatorParameters& p)
{
    FmVoiceParameters v = voiceParameters(p);
    v.modulation = p.modulation;
    const GainParameters volume { inputOf(p.volume, p.volumeHeld) };
    if (!amplitudeEnvelope.useBuffer && amplitudeEnvelope.value == 0.0f && (!volume.useBuffer || volume.held)
        && std::isfinite(gain.steadyFactorOf(volume)))
    {
        // Silent throughout: cosine times 0 is a zero (of the cosine's sign, which no listener
        // hears), so the cosines are not worked out; the phase runs on as it would.
        voice.advance(frames, channel, v);
        SP::clear(out, frames);
        return;
    }
    const bool volumeMoves = volume.useBuffer && !volume.held;
    const float factor = volumeMoves ? 1.0f : gain.steadyFactorOf(volume);
    // A held envelope level that is the only factor, or that a moving volume follows, multiplies
    // the cosines in the oscillator's own pass where it can take them.
    if (!amplitudeEnvelope.useBuffer && factor == 1.0f
        && voice.processScaled(out, frames, channel, v, amplitudeEnvelope.value))
    {
        if (volumeMoves)
            gain.process(out, frames, volume);
        return;
    }
    voice.process(out, frames, channel, v);
    if (volumeMoves)
    {
        if (amplitudeEnvelope.useBuffer)
            SP::mul(out, amplitudeEnvelope.buffer, out, frames);
        else
            SP::mul_s(out, amplitudeEnvelope.value, out, frames);
        gain.process(out, frames, volume);
        return;
    }
    // The envelope and a steady volume in one pass, each multiplication as in two.
    if (amplitudeEnvelope.useBuffer)
    {
        if (factor != 1.0f)
            SP::mul_mul_s(out, amplitudeEnvelope.buffer, factor, out, frames);
        else
            SP::mul(out, amplitudeEnvelope.buffer, out, frames);
    }
    else if (factor != 1.0f)
        SP::mul_s_mul_s(out, amplitudeEnvelope.value, factor, out, frames);
    else
        SP::mul_s(out, amplitudeEnvelope.value, out, frames);
}

// Each sample's phase depends on the sample before, so only the loop that carries the feedback
// runs sample by sample; the frequencies and the amplitude (envelope times volume) do not depend
// on the output and are worked out first a block at a time, the amplitude in `out` itself. In the
// loop the running phase and the feedback are two chains of dependent operations that the
// processor overlaps. The feedback chain is the longer one and sets the speed: one addition into
// the phase and the cosine, whose scale carries the feedback amount. The loop works in half
// cycles, which the cosine takes without a multiplication.
void FmOperator::processFeedback(float* out, unsigned long frames, unsigned long channel,
                                 const FmOperatorParameters& p)
{
    FeedbackLane lane = prepareFeedback(out, frames, channel, p);
    renderFeedback(&lane, 1, frames);
    finishFeedback(lane, channel);
}

FmOperator::FeedbackLane FmOperator::prepareFeedback(float* out, unsigned long frames, unsigned long channel,
                                                     const FmOperatorParameters& p)
{
    FeedbackLane lane;
    const FmVoiceParameters v = voiceParameters(p);
    // A pitch block that a held ratio scales is read as it is, the ratio applied in the loop with
    // the bits of the scaled block.
    float ratio = 1.0f;
    if (FmVoice::isFrequencyHeld(v))
        lane.frequency = ParameterInput::fromValue(FmVoice::heldFrequency(v));
    else if (FmVoice::scalesPitchFrequency(v, ratio))
    {
        lane.frequency = ParameterInput::fromBuffer(v.pitchFrequency);
        lane.frequencyScale = ratio;
    }
    else
        lane.frequency = ParameterInput::fromBuffer(voice.renderFrequency(frames, v));
    const GainParameters volume { inputOf(p.volume, p.volumeHeld) };
    if (!amplitudeEnvelope.useBuffer && (!volume.useBuffer || volume.held))
    {
        // The amplitude of every sample, as the block below would hold it.
        const float factor = gain.steadyFactorOf(volume);
        lane.amplitude = ParameterInput::fromValue(factor != 1.0f ? amplitudeEnvelope.value * factor
                                                                  : amplitudeEnvelope.value);
    }
    else
    {
        if (amplitudeEnvelope.useBuffer)
            SP::copy(amplitudeEnvelope.buffer, out, frames);
        else
            SP::fill(out, amplitudeEnvelope.value, frames);
        gain.process(out, frames, volume);
        lane.amplitude = ParameterInput::fromBuffer(out);
    }
    lane.feedback = p.feedbackHeld ? ParameterInput::fromValue(p.feedback[0]) : ParameterInput::fromBuffer(p.feedback);

    const Phasor& phasor = voice.oscillator.phasor;
    lane.out = out;
    lane.secondsPerSample = (float) (1.0 / sampleRate);
    lane.offset = 2.0f * phasor.constantOffset; // half cycles
    lane.phase = phasor.getPhase(channel);
    lane.modulation = 2.0f * lastOutput[channel]; // half cycles
    return lane;
}

void FmOperator::renderFeedback(FeedbackLane* lanes, size_t count, unsigned long frames) noexcept
{
    // A lane of amplitude 0 outputs zeros whatever its phase: it only needs the phase run on.
    constexpr size_t chunk = 32;
    for (size_t first = 0; first < count; first += chunk)
    {
        FeedbackLane* sounding[chunk];
        FeedbackLane* silent[chunk];
        size_t soundingCount = 0, silentCount = 0;
        for (size_t k = first; k < std::min(count, first + chunk); ++k)
        {
            const ParameterInput& amplitude = lanes[k].amplitude;
            if (!amplitude.useBuffer && amplitude.value == 0.0f)
                silent[silentCount++] = &lanes[k];
            else
                sounding[soundingCount++] = &lanes[k];
        }
#if defined(__x86_64__) || defined(_M_X64)
        if (&VectorKernels::active() == VectorKernels::avx2())
            inGroups<renderSixteenAvx2, renderEightAvx2, renderFour>(sounding, soundingCount, frames);
        else
#endif
            inGroups<nullptr, renderEight, renderFour>(sounding, soundingCount, frames);
        inGroups<nullptr, advanceLanes<8>, advanceLanes<4>>(silent, silentCount, frames);
    }
}

void FmOperator::finishFeedback(const FeedbackLane& lane, unsigned long channel) noexcept
{
    voice.oscillator.phasor.setPhase(channel, lane.phase);
    lastOutput[channel] = 0.5f * lane.modulation;
}
