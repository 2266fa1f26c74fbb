/*
 * Bends a signal in place through the curve picked by algorithm and can then take out the DC the
 * curve leaves, using a fixed 20 Hz high-pass. shape adds the offset, runs the curve and adds the
 * sine ripple. process is shape followed by the filter, and the lane and finish calls split that
 * filter step so it can run elsewhere. prepare and beginPreparation work out what the settings
 * turn a silent sample into, then feed that constant level through the filter so it starts
 * settled; a key of the settings and first input values caches that level. The curves use the six
 * work buffers of SP::maxFrames samples as scratch, so no block may be longer than that.
 */
#include "dsp/Common/ProcessBlock/Waveshaper/Waveshaper.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace
{
// The post filter's fixed settings, read the same way by process, the lanes and the preparation.
const BiquadFilterParameters dcBlocker { ParameterInput::fromValue(20.0f), ParameterInput::fromValue(-3.0f),
                                         ParameterInput::fromValue(0.0f) };
} // namespace

Waveshaper::Waveshaper(bool postFilterEnabled)
    : postFilterOn(postFilterEnabled), postFilter(BiquadFilterType::HighPass, 1, 1)
{
    // The empty parentheses zero each scratch buffer.
    for (auto& buffer : work)
        buffer.reset(new float[SP::maxFrames]());
    // Usable before the owner's init, at the base's defaults.
    postFilter.init(channels, sampleRate);
}

Waveshaper::~Waveshaper() = default;

void Waveshaper::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    // The filter is initialised again with the owner's count and rate, so it keeps per-channel
    // state for every channel the owner processes.
    postFilter.init(numChannels, newSampleRate);
}

// Only the filter's state is reset; the preparation cache and heldStrength stay as they were.
void Waveshaper::clear() { postFilter.clear(); }

void Waveshaper::process(float* buffer, unsigned long frames, unsigned long channel, WaveshaperParameters p)
{
    shape(buffer, frames, p);
    if (postFilterOn)
        postFilter.process(buffer, frames, channel, dcBlocker);
}

bool Waveshaper::postFilterLane(float* buffer, unsigned long channel, SignalProcessing::BiquadLane& lane)
{
    // With the filter off, false is returned and the lane is left untouched.
    return postFilterOn
           && postFilter.laneOf(buffer, buffer, channel, dcBlocker.frequency.value, dcBlocker.resonance.value,
                                dcBlocker.gain.value, lane);
}

void Waveshaper::finishPostFilter(unsigned long channel) noexcept { postFilter.finishLane(channel); }

void Waveshaper::beginPreparation(WaveshaperParameters p)
{
    // A voice's notes mostly start on the settings the last one started on, and the curve on one
    // sample costs its block functions: the level is kept with everything that one sample reads.
    auto bits = [](float v) {
        uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const ParameterInput* inputs[4] = { &p.strength, &p.sineAmount, &p.sineFrequency, &p.offset };
    PreparationKey key;
    // Bits 0 to 7 hold the algorithm, bit 8 addSine and bit 9 positiveSigmoid. Each input i then
    // takes three bits starting at bit 10 + 3i, so the last input occupies bits 19 to 21.
    key.settings = (uint32_t) algorithm | (addSine ? 1u << 8 : 0u) | (positiveSigmoid ? 1u << 9 : 0u);
    for (size_t i = 0; i < 4; ++i)
    {
        const ParameterInput& in = *inputs[i];
        key.settings |= (in.useBuffer ? 1u : 0u) << (10 + 3 * i) | (in.held ? 1u : 0u) << (11 + 3 * i)
                        | (in.buffer != nullptr ? 1u : 0u) << (12 + 3 * i);
        // Keying on raw bits keeps 0.0 and -0.0 distinct, unlike a float comparison.
        key.values[i] = bits(in.buffer != nullptr ? in.buffer[0] : in.value);
    }
    // PreparationKey contains only uint32_t members, so a bytewise comparison sees no padding.
    if (preparationKnown && std::memcmp(&key, &preparationKey, sizeof key) == 0)
    {
        preparationLevel = preparedLevel;
        return;
    }
    preparationLevel = 0.0f;
    // Because shape runs on a single sample, each input block contributes only its first value,
    // which is what the key recorded. For example, HardClip with an offset of 50 gives 0.5, and no
    // ripple is added.
    shape(&preparationLevel, 1, p);
    preparationKey = key;
    preparedLevel = preparationLevel;
    preparationKnown = true;
}

SignalProcessing::BiquadLane Waveshaper::preparationLane(unsigned long channel)
{
    SignalProcessing::BiquadLane lane;
    postFilter.laneOf(&preparationLevel, nullptr, channel, dcBlocker.frequency.value, dcBlocker.resonance.value,
                      dcBlocker.gain.value, lane);
    // This is set after laneOf has filled the lane, so it overrides whatever laneOf put there.
    lane.inHeld = true;
    return lane;
}

void Waveshaper::finishPreparation(unsigned long channel) noexcept { postFilter.finishLane(channel); }

void Waveshaper::shape(float* buffer, unsigned long frames, WaveshaperParameters p)
{
    // The offset is in percent: 50 adds 0.5 to every sample.
    if (p.offset.useBuffer)
        SP::mul_s_add(p.offset.buffer, 0.01f, buffer, buffer, frames);
    else if (p.offset.value != 0.0f)
        SP::add_s(buffer, 0.01f * p.offset.value, buffer, frames);

    switch (algorithm)
    {
        case HardClip: processHardClip(buffer, frames); break;
        case SoftClip: processSoftClip(buffer, frames); break;
        case Tanh: processTanh(buffer, frames, p.strength); break;
        case Exp: processExp(buffer, frames, p.strength); break;
        case Sin: processSin(buffer, frames); break;
        case PolynomialOrder2: processPolynomialOrder2(buffer, frames); break;
        case PolynomialOrder3: processPolynomialOrder3(buffer, frames); break;
        case PolynomialOrder4: processPolynomialOrder4(buffer, frames); break;
        case PolynomialOrder5: processPolynomialOrder5(buffer, frames); break;
        case Sigmoid: processSigmoid(buffer, frames, p.strength); break;
        case Pow: processPow(buffer, frames, p.strength); break;
        case Asym1: processAsym1(buffer, frames, p.strength); break;
        case KneedLimiter: processKneedLimiter(buffer, frames, p.strength); break;
        default: break; // unknown curves pass the signal unshaped
    }

    // HardClip never gets the ripple, even with addSine set, and a silent depth skips the
    // per-sample sine.
    if (addSine && algorithm != HardClip && !isSilent(p.sineAmount, frames))
        processAddSin(buffer, frames, p);
}

void Waveshaper::prepare(WaveshaperParameters p)
{
    beginPreparation(p);
    float* level = work[0].get();
    for (int channel = 0; channel < channels; ++channel)
    {
        // The level is written again for each channel because the filter works in place and
        // overwrote the block on the previous pass.
        SP::fill(level, preparationLevel, preparationFrames);
        postFilter.process(level, preparationFrames, (unsigned long) channel, dcBlocker);
    }
}

void Waveshaper::processHardClip(float* x, unsigned long n) { SP::clip(x, -1.0f, 1.0f, x, n); }

void Waveshaper::processSoftClip(float* x, unsigned long n)
{
    float* c2 = work[0].get();
    SP::clip(x, -1.0f, 1.0f, x, n);
    SP::mul(x, x, c2, n);
    // After the clip, 1.5 (c - c^3 / 3) maps 1 to 1 and 0.5 to 0.6875, so the output stays within
    // -1 to 1.
    SP::mul_s_add_s(c2, -1.0f / 3.0f, 1.0f, c2, n); // c - c^3 / 3 = c (1 - c^2 / 3)
    SP::mul(x, c2, x, n);
    SP::mul_s(x, 1.5f, x, n);
}

void Waveshaper::processTanh(float* x, unsigned long n, ParameterInput strength)
{
    // A block of one value takes that value's path, which gives the bits of the block's.
    if (strength.useBuffer && !strength.held && KrelixDSP::isConstantBlock(strength.buffer, n))
        strength = ParameterInput::fromHeldBuffer(strength.buffer);
    if (!strength.useBuffer)
    {
        // The strength maps to k between 0.5 (strength 0) and 10.5 (strength 1).
        const float k = 10.0f * strength.value + 0.5f;
        SP::scaledTanh(x, k, std::tanh(k), x, n);
        return;
    }
    if (strength.held)
    {
        // The block's steps on its one value: one tanh of the strength instead of a block of them,
        // kept while the strength holds its bits.
        uint32_t bits = 0;
        std::memcpy(&bits, &strength.value, sizeof bits);
        // k and its tanh are recomputed only when the strength's bits change between calls.
        if (!heldStrength.known || bits != heldStrength.bits)
        {
            float k = 0.0f;
            SP::mul_s_add_s(&strength.value, 10.0f, 0.5f, &k, 1);
            float limit = k;
            SP::tanh(&limit, &limit, 1);
            heldStrength = { bits, k, limit, true };
        }
        SP::scaledTanh(x, heldStrength.k, heldStrength.limit, x, n);
        return;
    }
    // A strength that varies per sample uses work[0] as scratch.
    SP::tanhCurve(x, strength.buffer, work[0].get(), x, n);
}

void Waveshaper::processExp(float* x, unsigned long n, ParameterInput strength)
{
    // (1 - e^(-k max(x, 0))) + (e^(k min(x, 0)) - 1): sign(x) (1 - e^(-k |x|)).
    float* positive = work[0].get();
    float* negative = work[1].get();
    SP::clip(x, 0.0f, FLT_MAX, positive, n);
    SP::clip(x, -FLT_MAX, 0.0f, negative, n);
    if (!strength.useBuffer)
    {
        // For example, strength 0 gives k = 0.5, so an input of 1 becomes 1 - e^-0.5, about 0.393.
        const float k = 10.0f * strength.value + 0.5f;
        SP::mul_s(positive, -k, positive, n);
        SP::mul_s(negative, k, negative, n);
    }
    else
    {
        float* k = work[2].get();
        SP::mul_s_add_s(strength.buffer, 10.0f, 0.5f, k, n);
        SP::mul(negative, k, negative, n);
        // k is negated only after negative has used it; positive needs -k and negative needs +k.
        SP::mul_s(k, -1.0f, k, n);
        SP::mul(positive, k, positive, n);
    }
    SP::exp(positive, positive, n);
    SP::exp(negative, negative, n);
    SP::mul_s_add_s(positive, -1.0f, 1.0f, positive, n);
    SP::add_s(negative, -1.0f, negative, n);
    SP::add(positive, negative, x, n);
}

void Waveshaper::processSin(float* x, unsigned long n)
{
    // Scaling by pi/2 turns plus or minus 1 into a sine peak of plus or minus 1.
    SP::mul_s(x, 1.5707964f, x, n);
    SP::sin(x, x, n);
}

void Waveshaper::processPolynomialOrder2(float* x, unsigned long n)
{
    SP::mul(x, x, x, n);
    // 2x^2 - 1 takes 0 to -1 and plus or minus 1 to 1. The clip below bounds inputs beyond 1.
    SP::mul_s_add_s(x, 2.0f, -1.0f, x, n);
    SP::clip(x, -1.0f, 1.0f, x, n);
}

void Waveshaper::processPolynomialOrder3(float* x, unsigned long n)
{
    float* t = work[0].get();
    SP::mul(x, x, t, n);
    SP::mul_s_add_s(t, 4.0f, -3.0f, t, n); // 4x^3 - 3x = x (4x^2 - 3)
    // For example, x = 0.5 gives 0.5 (1 - 3) = -1.
    SP::mul(x, t, x, n);
    SP::clip(x, -1.0f, 1.0f, x, n);
}

void Waveshaper::processPolynomialOrder4(float* x, unsigned long n)
{
    float* t = work[0].get();
    SP::mul(x, x, x, n);
    SP::mul_s_add_s(x, 8.0f, -8.0f, t, n); // 8x^4 - 8x^2 + 1 = x^2 (8x^2 - 8) + 1
    // t holds 8x^2 - 8 computed from the squared x, and this multiplies by x^2 again; x = 1 gives
    // 0 + 1 = 1.
    SP::mul(t, x, x, n);
    SP::add_s(x, 1.0f, x, n);
    SP::clip(x, -1.0f, 1.0f, x, n);
}

void Waveshaper::processPolynomialOrder5(float* x, unsigned long n)
{
    float* squared = work[0].get();
    float* t = work[1].get();
    SP::mul(x, x, squared, n);
    SP::mul_s_add_s(squared, 16.0f, -20.0f, t, n); // 16x^5 - 20x^3 + 5x = x (x^2 (16x^2 - 20) + 5)
    SP::mul(t, squared, t, n);
    SP::add_s(t, 5.0f, t, n);
    // x = 1 gives 1 (16 - 20 + 5) = 1.
    SP::mul(x, t, x, n);
    SP::clip(x, -1.0f, 1.0f, x, n);
}

void Waveshaper::processSigmoid(float* x, unsigned long n, ParameterInput strength)
{
    // The phasor runs every operator's phase through this; at strength 0 it must stay bit-exact.
    if (!strength.useBuffer && strength.value == 0.0f)
        return;
    // The bypass applies only when the whole block stays at its first value of 0.
    if (strength.useBuffer && strength.buffer[0] == 0.0f)
    {
        float steadyStrength = 0.0f;
        if (SP::steady(strength.buffer, &steadyStrength, n))
            return;
    }

    // The curve is (1 - c) x / (1 + c - 2c |x|) with c = sign x strength, so 0 stays at 0 and 1
    // stays at 1. The 0.98 keeps c short of 1 while |strength| <= 1, so at |x| = 1 the denominator
    // 1 - c stays at least 0.02. For example, c = 0.98 turns 0.5 into 0.01, and c = -0.98 turns it
    // into 0.99.
    const float sign = positiveSigmoid ? 0.98f : -0.98f;
    float* denominator = work[0].get();
    SP::abs(x, denominator, n);
    if (!strength.useBuffer)
    {
        const float c = sign * strength.value;
        SP::mul_s(x, 1.0f - c, x, n);
        SP::mul_s_add_s(denominator, -2.0f * c, 1.0f + c, denominator, n);
    }
    else
    {
        float* c = work[1].get();
        float* scale = work[2].get();
        SP::mul_s(strength.buffer, sign, c, n);
        SP::mul_s_add_s(c, -1.0f, 1.0f, scale, n);
        SP::mul(x, scale, x, n);
        SP::mul(denominator, c, denominator, n);
        SP::mul_s_add_s(denominator, -2.0f, 1.0f, denominator, n);
        SP::add(denominator, c, denominator, n);
    }
    SP::div(x, denominator, x, n);
}

void Waveshaper::processPow(float* x, unsigned long n, ParameterInput strength)
{
    float* magnitude = work[0].get();
    float* sign = work[1].get();
    SP::abs(x, magnitude, n);
    // Strength 0 gives exponent 1, which leaves the curve unchanged, and strength 1 gives 0.25.
    // The block path computes the same (4 - 3s) / 4.
    if (!strength.useBuffer)
        SP::pow_s(magnitude, 1.0f - 0.75f * strength.value, magnitude, n);
    else
    {
        float* exponent = work[2].get();
        SP::mul_s_add_s(strength.buffer, -3.0f, 4.0f, exponent, n);
        SP::div_s(exponent, 4.0f, exponent, n);
        SP::pow(magnitude, exponent, magnitude, n);
    }
    SP::limit(x, 0.0f, 1.0f, sign, n); // sign(0) counts as +1
    SP::mul(magnitude, sign, x, n);
}

void Waveshaper::processAsym1(float* x, unsigned long n, ParameterInput strength)
{
    // atan(g x) / (atan(g) (1 + 0.1 s)) x (1 - 0.15 s (1 + atan(2x + 1) / atan(2)))
    //   + 0.26 s (1 - cos(6 pi clip(x, 0, 1/3))), with g = 6 s + 1
    float* body = work[0].get();
    float* tilt = work[1].get();
    float* bump = work[2].get();
    // tilt and bump do not depend on strength, so both paths share them. bump is 2 at x = 1/6 and
    // 0 at 0 and from 1/3 upward.
    SP::mul_s_add_s(x, 2.0f, 1.0f, tilt, n);
    SP::atan(tilt, tilt, n);
    SP::div_s(tilt, 1.10714877f, tilt, n);
    SP::add_s(tilt, 1.0f, tilt, n);
    SP::clip(x, 0.0f, 0.33333334f, bump, n);
    SP::mul_s(bump, 18.849556f, bump, n);
    SP::cos(bump, bump, n);
    SP::mul_s_add_s(bump, -1.0f, 1.0f, bump, n);

    if (!strength.useBuffer)
    {
        const float s = strength.value;
        const float g = 6.0f * s + 1.0f;
        SP::mul_s(x, g, body, n);
        SP::atan(body, body, n);
        // At s = 0 this reduces to atan(x) / atan(1), which takes 1 to 1.
        SP::div_s(body, std::atan(g) * (1.0f + 0.1f * s), body, n);
        SP::mul_s_add_s(tilt, -0.15f * s, 1.0f, tilt, n);
        SP::mul(body, tilt, body, n);
        SP::mul_s_add(bump, 0.26f * s, body, x, n);
        return;
    }
    const float* s = strength.buffer;
    float* g = work[3].get();
    float* t = work[4].get();
    SP::mul_s_add_s(s, 6.0f, 1.0f, g, n);
    SP::mul(x, g, body, n);
    SP::atan(body, body, n);
    SP::atan(g, g, n);
    SP::mul_s_add_s(s, 0.1f, 1.0f, t, n);
    SP::mul(g, t, g, n);
    SP::div(body, g, body, n);
    SP::mul_s(s, -0.15f, t, n);
    SP::mul(tilt, t, tilt, n);
    SP::add_s(tilt, 1.0f, tilt, n);
    SP::mul(body, tilt, body, n);
    SP::mul_s(s, 0.26f, t, n);
    // This gives bump x 0.26 s + body, written back into x.
    SP::mul_add(bump, t, body, x, n);
}

void Waveshaper::processKneedLimiter(float* x, unsigned long n, ParameterInput strength)
{
    // Level L in dB; gain 0 below the knee (-w), -(L + w)^2 / 4w inside it, -L above it (+w).
    // Written as -(clip(L + w, 0, 2w)^2 / 4w + max(L - w, 0)), which stays finite at w = 0: the
    // knee closes and the curve becomes a hard limiter at 0 dBFS instead of dividing 0 by 0.
    float* level = work[0].get();
    float* knee = work[1].get();
    float* above = work[2].get();
    SP::abs(x, level, n);
    // The 1e-6 floor keeps the logarithm finite, at -120 dB for silence.
    SP::clip(level, 1e-6f, FLT_MAX, level, n);
    SP::log_ten(level, level, n);
    SP::mul_s(level, 20.0f, level, n);

    if (!strength.useBuffer)
    {
        const float w = strength.value;
        SP::add_s(level, w, knee, n);
        SP::clip(knee, 0.0f, 2.0f * w, knee, n);
        SP::powTwo(knee, n);
        // With w = 6, a level of -10 dB gets gain 0, a level of 0 dB gets -36/24 = -1.5 dB, and a
        // level of 10 dB gets -(6 + 4) = -10 dB, so the output lands on 0 dBFS.
        SP::div_s(knee, std::fmax(4.0f * w, FLT_MIN), knee, n);
        SP::add_s(level, -w, above, n);
    }
    else
    {
        const float* w = strength.buffer;
        float* t = work[3].get();
        SP::add(level, w, knee, n);
        SP::clip(knee, 0.0f, FLT_MAX, knee, n);
        SP::mul_s(w, 2.0f, t, n);
        SP::min_compare(knee, t, knee, n);
        SP::powTwo(knee, n);
        SP::mul_s(w, 4.0f, t, n);
        SP::clip(t, FLT_MIN, FLT_MAX, t, n);
        SP::div(knee, t, knee, n);
        SP::sub(level, w, above, n);
    }
    SP::clip(above, 0.0f, FLT_MAX, above, n);
    SP::add(knee, above, knee, n);
    // The negation turns the reduction into exp of -dB x ln(10)/20, which equals 10^(-dB/20).
    SP::mul_s(knee, -0.115129255f, knee, n); // ln(10) / 20
    SP::exp(knee, knee, n);
    SP::mul(x, knee, x, n);
}

bool Waveshaper::isSilent(const ParameterInput& amount, unsigned long frames)
{
    // Read as processAddSin reads it: the block whenever there is one.
    if (amount.buffer == nullptr || amount.held)
        return amount.value == 0.0f;
    float value = 0.0f;
    return SP::steady(amount.buffer, &value, frames) && value == 0.0f;
}

void Waveshaper::processAddSin(float* x, unsigned long n, const WaveshaperParameters& p)
{
    // The ripple's inputs are per-sample blocks by contract; a record without them reads its values.
    float* ripple = work[0].get();
    if (p.sineFrequency.buffer != nullptr)
    {
        // Frequency 0 scales the shaped signal by 0.1, and the 5 pi below then gives sin(0.5 pi
        // x).
        SP::mul_s_add_s(p.sineFrequency.buffer, 5.0f, 0.1f, ripple, n);
        SP::mul(x, ripple, ripple, n);
    }
    else
        SP::mul_s(x, 5.0f * p.sineFrequency.value + 0.1f, ripple, n);
    SP::mul_s(ripple, 15.707963f, ripple, n); // 5 pi
    SP::sin(ripple, ripple, n);
    if (p.sineAmount.buffer != nullptr)
    {
        SP::mul(ripple, p.sineAmount.buffer, ripple, n);
        // The ripple adds at most 0.3 times the depth to the shaped signal.
        SP::mul_s_add(ripple, 0.3f, x, x, n);
    }
    else
        SP::mul_s_add(ripple, 0.3f * p.sineAmount.value, x, x, n);
}
