/*
 * Builds the shared parameter templates, each with its range, unit and flags. Some also get a pair
 * of curves that work in place on a buffer through SignalProcessing: the forward one clips
 * normalised 0..1 and maps it onto minimum..maximum through a shape, and the inverse one clips to
 * the range, normalises, and undoes the shape. The cube curves take their exponents from constant
 * blocks of maxFrames elements, so they accept at most that many values per call.
 */
#include "dsp/Common/Parameters/GenericTemplates.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <array>
#include <cassert>

namespace
{
using ExponentBlock = std::array<float, SignalProcessing::maxFrames>;

constexpr ExponentBlock filledBlock(float value)
{
    ExponentBlock block {};
    for (float& v : block)
        v = value;
    return block;
}

// Constant-initialised, so a template built during static initialisation elsewhere still finds
// them filled.
constexpr ExponentBlock threeBlock = filledBlock(3.0f);
// The reciprocal is taken in float at compile time, so every element holds the same rounded third.
constexpr ExponentBlock invertThreeBlock = filledBlock(1.0f / 3.0f);

// Normalised 0..1 onto minimum..maximum.
void spread(float minimum, float maximum, float* buffer, size_t count)
{
    SignalProcessing::mul_s_add_s(buffer, maximum - minimum, minimum, buffer, count);
}

// minimum..maximum (clipped) onto 0..1.
void normalise(float minimum, float maximum, float* buffer, size_t count)
{
    // Clipping first keeps the normalised result within 0..1, so the inverse curves never give a
    // square root or cube root a negative input.
    SignalProcessing::clip(buffer, minimum, maximum, buffer, count);
    SignalProcessing::add_s(buffer, -minimum, buffer, count);
    SignalProcessing::div_s(buffer, maximum - minimum, buffer, count);
}
} // namespace

// Templates with curves get a forward curve and its inverse as a pair: powTwo with invertPowTwo,
// powThree with invertPowThree, squareRoot with invertSquareRoot, ratioToFrequencies with
// frequenciesToRatio.
GenericTemplates::GenericTemplates()
    : onOff(0.0f, 1.0f, UnitOnOff, { NotSmoothed }),
      unitInterval(0.0f, 1.0f, UnitPlain),
      percent(0.0f, 100.0f, UnitPercent),
      percentImmediate(0.0f, 100.0f, UnitPercent, { NotSmoothed }),
      bipolarPercent(-100.0f, 100.0f, UnitPercent),
      percentScaled(0.0f, 100.0f, UnitPercent, {}, 0.01f),
      bipolarPercentScaled(-100.0f, 100.0f, UnitPercent, {}, 0.01f),
      tune(-12.0f, 12.0f, UnitInteger),
      delayFilterFrequency(20.0f, 20000.0f, UnitFrequency, { LinearFrequency }, 1.0f, powThree, invertPowThree),
      filterResonance(-24.0f, 24.0f, UnitDecibels, { RawFeedback }),
      lfoFreeRate(0.0625f, 40.0f, UnitRate, {}, 1.0f, powThree, invertPowThree),
      filterCutoff(20.0f, 20000.0f, UnitFrequency, { RawFeedback }, 1.0f, ratioToFrequencies, frequenciesToRatio),
      volume(-60.0f, 12.0f, UnitDecibels, {}, 1.0f, powTwo, invertPowTwo),
      glide(0.0f, 4000.0f, UnitMilliseconds, {}, 1.0f, powThree, invertPowThree),
      vibratoSpeed(0.25f, 20.0f, UnitRate, {}, 1.0f, powTwo, invertPowTwo),
      arpeggiatorPlayMode(0.0f, 4.0f, UnitInteger, { NotSmoothed }),
      // Handed over longest first and reversed, so index 0 is the shortest rate.
      arpeggiatorSyncRate({ { 4, 1 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 3, 8 }, { 1, 3 }, { 5, 16 }, { 1, 4 },
                            { 3, 16 }, { 1, 6 }, { 1, 8 }, { 1, 12 }, { 1, 16 }, { 1, 24 }, { 1, 32 }, { 1, 64 } },
                          SyncRateParameterTemplate::StoreRateValue, true, {}),
      arpeggiatorRepeat(1.0f, 8.0f, UnitInteger, { NotSmoothed }),
      arpeggiatorFreeRate(20.0f, 4000.0f, UnitMilliseconds, {}, 1.0f, powThree, invertPowThree),
      operatorVolume(-90.0f, 0.0f, UnitDecibels, {}, 1.0f, squareRoot, invertSquareRoot),
      envelopeTime(2.0f, 16000.0f, UnitMilliseconds, { AlwaysShowFeedback }, 1.0f, powThree, invertPowThree),
      algorithm(0.0f, 10.0f, UnitInteger),
      octave(-2.0f, 2.0f, UnitInteger)
{
}

GenericTemplates::~GenericTemplates() = default;

// The block holds maxFrames elements and pow reads count of them, which is why the cube curves
// assert on count.
const float* GenericTemplates::three() noexcept { return threeBlock.data(); }
const float* GenericTemplates::invertThree() noexcept { return invertThreeBlock.data(); }

// Example for volume (-60..12): 0.5 squares to 0.25, and -60 + 0.25 x 72 gives -42 dB.
void GenericTemplates::powTwo(float minimum, float maximum, float* buffer, size_t count)
{
    SignalProcessing::clip(buffer, 0.0f, 1.0f, buffer, count);
    SignalProcessing::powTwo(buffer, count);
    spread(minimum, maximum, buffer, count);
}

// Inverse of powTwo: -42 dB normalises to 18 / 72 = 0.25, whose square root is 0.5.
void GenericTemplates::invertPowTwo(float minimum, float maximum, float* buffer, size_t count)
{
    normalise(minimum, maximum, buffer, count);
    SignalProcessing::squareRoot(buffer, buffer, count);
}

// Example for glide (0..4000 ms): 0.5 cubes to 0.125, which spreads to 500 ms.
void GenericTemplates::powThree(float minimum, float maximum, float* buffer, size_t count)
{
    assert(count <= SignalProcessing::maxFrames);
    SignalProcessing::clip(buffer, 0.0f, 1.0f, buffer, count);
    SignalProcessing::pow(buffer, three(), buffer, count);
    spread(minimum, maximum, buffer, count);
}

// Inverse of powThree: 500 ms normalises to 0.125, and its cube root gives 0.5 again, up to float
// rounding.
void GenericTemplates::invertPowThree(float minimum, float maximum, float* buffer, size_t count)
{
    assert(count <= SignalProcessing::maxFrames);
    normalise(minimum, maximum, buffer, count);
    SignalProcessing::pow(buffer, invertThree(), buffer, count);
}

// Example for operatorVolume (-90..0 dB): 0.25 has a square root of 0.5, giving -45 dB.
void GenericTemplates::squareRoot(float minimum, float maximum, float* buffer, size_t count)
{
    SignalProcessing::clip(buffer, 0.0f, 1.0f, buffer, count);
    SignalProcessing::squareRoot(buffer, buffer, count);
    spread(minimum, maximum, buffer, count);
}

// Inverse of squareRoot: -45 dB normalises to 0.5, and squaring gives 0.25.
void GenericTemplates::invertSquareRoot(float minimum, float maximum, float* buffer, size_t count)
{
    normalise(minimum, maximum, buffer, count);
    SignalProcessing::powTwo(buffer, count);
}

// Interpolates linearly between the pitches of minimum and maximum, then turns each pitch back
// into a frequency, so 0 maps to frequencyFromPitch(low) and 1 to frequencyFromPitch(high).
void GenericTemplates::ratioToFrequencies(float minimum, float maximum, float* buffer, size_t count)
{
    const float low = KrelixDSP::pitchFromFrequency(minimum);
    const float high = KrelixDSP::pitchFromFrequency(maximum);
    SignalProcessing::clip(buffer, 0.0f, 1.0f, buffer, count);
    SignalProcessing::mul_s_add_s(buffer, high - low, low, buffer, count);
    // The pitch conversion has no vector form here, so it runs element by element.
    for (size_t i = 0; i < count; ++i)
        buffer[i] = KrelixDSP::frequencyFromPitch(buffer[i]);
}

void GenericTemplates::frequenciesToRatio(float minimum, float maximum, float* buffer, size_t count)
{
    const float low = KrelixDSP::pitchFromFrequency(minimum);
    const float high = KrelixDSP::pitchFromFrequency(maximum);
    // Clipping in frequencies first means a frequency below minimum takes the pitch low and ends
    // at 0, and one above maximum ends at 1.
    SignalProcessing::clip(buffer, minimum, maximum, buffer, count);
    for (size_t i = 0; i < count; ++i)
        buffer[i] = KrelixDSP::pitchFromFrequency(buffer[i]);
    SignalProcessing::add_s(buffer, -low, buffer, count);
    SignalProcessing::div_s(buffer, high - low, buffer, count);
}
