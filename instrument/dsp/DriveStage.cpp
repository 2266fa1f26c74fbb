/*
 * Drives one mono voice in three steps. begin makes a scaled, offset and waveshaped copy of the
 * block in driveBlock and describes the waveshaper's post filter as a biquad lane. The lane then
 * runs, alone here or beside other voices' lanes. finish closes the filter, saturates the copy
 * with tanh and mixes it into the dry block. The prepared flag, set by begin or finishPreparation
 * and dropped by clear, makes the waveshaper settle on the shape once before the first driven
 * block.
 */
#include "instrument/dsp/DriveStage.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/Parameter.h"

using SP = SignalProcessing;

DriveStage::DriveStage()
    : waveshaper(std::make_unique<Waveshaper>(false)),
      gain(std::make_unique<Gain>()),
      mixer(std::make_unique<KrelixDSP::DryWet>()),
      driveBlock(new float[SP::maxFrames]())
{
}

DriveStage::~DriveStage() = default;

void DriveStage::init(double sampleRate)
{
    waveshaper->init(1, sampleRate);
    waveshaper->addSine = true;
    waveshaper->postFilterOn = true;
    mixer->init(1, sampleRate);
    mixer->powerCurve = false;
}

bool DriveStage::setAlgorithm(float value) noexcept
{
    const int32_t algorithm = (int32_t) Parameter::entryIndex(value, (size_t) lastAlgorithm + 1);
    // A repeated value returns here, before the clear, so only a real change of curve drops the
    // filter history.
    if (algorithm == waveshaper->algorithm)
        return false;
    waveshaper->algorithm = algorithm;
    waveshaper->clear();
    return true;
}

void DriveStage::process(float* out, unsigned long frames, const float* drive, WaveshaperParameters shape,
                         const float* blend)
{
    process(out, frames, ParameterInput::fromBuffer(drive), shape, ParameterInput::fromBuffer(blend));
}

void DriveStage::process(float* out, unsigned long frames, ParameterInput drive, WaveshaperParameters shape,
                         ParameterInput blend)
{
    SignalProcessing::BiquadLane postFilter;
    if (!begin(out, frames, drive, shape, postFilter))
        return;
    // begin sets first only when it hands back a lane to run; a stage that is off has already
    // returned, leaving out untouched.
    const bool postFiltered = postFilter.first != nullptr;
    if (postFiltered)
        SP::biquadLanes(&postFilter, 1, frames);
    finish(out, frames, blend, postFiltered);
}

void DriveStage::clear() noexcept
{
    waveshaper->clear();
    prepared = false;
}

bool DriveStage::begin(float* out, unsigned long frames, ParameterInput drive, const WaveshaperParameters& shape,
                       SignalProcessing::BiquadLane& postFilter)
{
    // Reset first, so that a stage that is off hands back a lane whose first stays null.
    postFilter = {};
    if (!on)
        return false;
    float* driven = driveBlock.get();
    if (!prepared)
    {
        waveshaper->prepare(shape);
        prepared = true;
    }
    // A held gain and the curve's offset go into the driven copy in one pass, (x g) + 0.01 offset,
    // as the gain's pass and the curve's would give them; the curve then adds nothing.
    const ParameterInput& offset = shape.offset;
    // A plain value or a held buffer gives one gain for the whole block. Otherwise the gain is
    // applied sample by sample, and the curve adds the offset itself.
    if (!drive.useBuffer || drive.held)
    {
        const float factor = gain->steadyFactorOf(GainParameters { drive });
        const float level = offset.useBuffer ? offset.buffer[0] : offset.value;
        // For example, a held offset buffer of 5 with factor 2 gives driven = 2x + 0.05.
        if (offset.useBuffer && !offset.held)
            SP::mul_s_add_mul_s(offset.buffer, 0.01f, out, factor, driven, frames);
        else if (offset.useBuffer || level != 0.0f)
            SP::mul_s_add_s(out, factor, 0.01f * level, driven, frames);
        else if (factor != 1.0f)
            SP::mul_s(out, factor, driven, frames);
        else
            SP::copy(out, driven, frames);
        // The copy of the shape carries a zero offset, so the offset is not added twice.
        WaveshaperParameters curve = shape;
        curve.offset = ParameterInput::fromValue(0.0f);
        waveshaper->shape(driven, frames, curve);
    }
    else
    {
        gain->process(out, driven, frames, GainParameters { drive });
        waveshaper->shape(driven, frames, shape);
    }
    waveshaper->postFilterLane(driven, 0, postFilter);
    return true;
}

void DriveStage::finish(float* out, unsigned long frames, ParameterInput blend, bool postFiltered)
{
    float* driven = driveBlock.get();
    if (postFiltered)
        waveshaper->finishPostFilter(0);
    // The saturation comes after the post filter, so finish must follow the lane's run.
    SP::tanh(driven, driven, frames);
    mixer->process(out, driven, out, frames, blend);
}

bool DriveStage::preparationLane(const WaveshaperParameters& shape, SignalProcessing::BiquadLane& lane)
{
    // A prepared stage answers false, so a caller gathers preparation lanes only for the voices
    // begin would otherwise prepare.
    if (!on || prepared)
        return false;
    waveshaper->beginPreparation(shape);
    lane = waveshaper->preparationLane(0);
    return true;
}

void DriveStage::finishPreparation() noexcept
{
    waveshaper->finishPreparation(0);
    prepared = true;
}
