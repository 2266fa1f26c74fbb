#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// One input of the lanes: read sample by sample from each lane's block, or, when no lane has a
// block, one vector for the whole pass. A lane with one value in a gathered input reads that
// value at every sample through a zero index mask.
template <size_t Width, typename V>
struct LaneInput
{
    [[gnu::always_inline]] LaneInput(const FmOperator::FeedbackLane* const* lanes,
                                     ParameterInput FmOperator::FeedbackLane::*input) noexcept
    {
        float values[Width];
        for (size_t k = 0; k < Width; ++k)
        {
            const ParameterInput& in = lanes[k]->*input;
            gathered = gathered || in.useBuffer;
            data[k] = in.useBuffer ? in.buffer : &in.value;
            mask[k] = in.useBuffer ? ~(size_t) 0 : 0;
            values[k] = in.value;
        }
        std::memcpy(&constant, values, sizeof constant);
    }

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

    const float* data[Width];
    size_t mask[Width];
    bool gathered = false;
    V constant;
};

// Lanes past `used` repeat the first lane and are never written back.
template <size_t Width>
[[gnu::always_inline]] inline void pickLanes(FmOperator::FeedbackLane* const* lanes, size_t used,
                                             const FmOperator::FeedbackLane* (&source)[Width]) noexcept
{
    for (size_t k = 0; k < Width; ++k)
        source[k] = lanes[k < used ? k : 0];
}

// One value of every lane.
template <size_t Width, typename V>
[[gnu::always_inline]] inline void gather(const FmOperator::FeedbackLane* const (&source)[Width],
                                          float FmOperator::FeedbackLane::*field, V& values) noexcept
{
    float each[Width];
    for (size_t k = 0; k < Width; ++k)
        each[k] = source[k]->*field;
    std::memcpy(&values, each, sizeof values);
}

template <size_t Width>
[[gnu::always_inline]] inline void renderLanes(FmOperator::FeedbackLane* const* lanes, size_t used,
                                               unsigned long frames) noexcept
{
    using V = typename Lanes<Width>::Values;
    using B = typename Lanes<Width>::Bits;
    using Lane = FmOperator::FeedbackLane;
    const Lane* source[Width];
    pickLanes(lanes, used, source);
    V phase, modulation, offset, secondsPerSample;
    gather(source, &Lane::phase, phase);
    gather(source, &Lane::modulation, modulation);
    gather(source, &Lane::offset, offset);
    gather(source, &Lane::secondsPerSample, secondsPerSample);

    const LaneInput<Width, V> amplitudeInput(source, &Lane::amplitude);
    const LaneInput<Width, V> feedbackInput(source, &Lane::feedback);
    const LaneInput<Width, V> frequencyInput(source, &Lane::frequency);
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
            increment = frequency * secondsPerSample;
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

// Lanes of amplitude 0: every sample and every fed-back value is a zero, and only the phase runs
// on, sample by sample as in renderLanes.
template <size_t Width>
void advanceLanes(FmOperator::FeedbackLane* const* lanes, size_t used, unsigned long frames) noexcept
{
    using V = typename Lanes<Width>::Values;
    using Lane = FmOperator::FeedbackLane;
    const Lane* source[Width];
    pickLanes(lanes, used, source);
    V phase, secondsPerSample;
    gather(source, &Lane::phase, phase);
    gather(source, &Lane::secondsPerSample, secondsPerSample);

    const LaneInput<Width, V> frequencyInput(source, &Lane::frequency);
    const V heldIncrement = frequencyInput.constant * secondsPerSample;
    for (unsigned long i = 0; i < frames; ++i)
    {
        V increment = heldIncrement;
        if (frequencyInput.gathered)
        {
            V frequency;
            frequencyInput.read(i, frequency);
            increment = frequency * secondsPerSample;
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
// vector kernels). The attribute brings no FMA, so every product still rounds before its sum and
// each lane keeps the bits of the scalar form. Everything the loop calls is inlined into it and
// compiled with it.
__attribute__((target("avx2"))) void renderEightAvx2(FmOperator::FeedbackLane* const* lanes, size_t used,
                                                     unsigned long frames) noexcept
{
    renderLanes<8>(lanes, used, frames);
}
#endif

template <void (*Eight)(FmOperator::FeedbackLane* const*, size_t, unsigned long),
          void (*Four)(FmOperator::FeedbackLane* const*, size_t, unsigned long)>
void inGroups(FmOperator::FeedbackLane* const* lanes, size_t count, unsigned long frames) noexcept
{
    // Eight chains side by side keep the processor busy; fewer take the narrower form, whose
    // lanes cost half as much.
    for (size_t first = 0; first < count; first += 8)
    {
        const size_t used = std::min<size_t>(8, count - first);
        if (used > 4)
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
    voice.process(out, frames, channel, v);
    if (volume.useBuffer && !volume.held)
    {
        if (amplitudeEnvelope.useBuffer)
            SP::mul(out, amplitudeEnvelope.buffer, out, frames);
        else
            SP::mul_s(out, amplitudeEnvelope.value, out, frames);
        gain.process(out, frames, volume);
        return;
    }
    // The envelope and a steady volume in one pass, each multiplication as in two.
    const float factor = gain.steadyFactorOf(volume);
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
    lane.frequency = FmVoice::isFrequencyHeld(v) ? ParameterInput::fromValue(FmVoice::heldFrequency(v))
                                                 : ParameterInput::fromBuffer(voice.renderFrequency(frames, v));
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
            inGroups<renderEightAvx2, renderFour>(sounding, soundingCount, frames);
        else
#endif
            inGroups<renderEight, renderFour>(sounding, soundingCount, frames);
        inGroups<advanceLanes<8>, advanceLanes<4>>(silent, silentCount, frames);
    }
}

void FmOperator::finishFeedback(const FeedbackLane& lane, unsigned long channel) noexcept
{
    voice.oscillator.phasor.setPhase(channel, lane.phase);
    lastOutput[channel] = 0.5f * lane.modulation;
}
