#include "dsp/Common/ProcessBlock/Synths/MPEBuffers.h"

#include "dsp/Common/Math/DSPMath.h"

namespace
{
// Glide times in seconds; the extra modulation has none.
constexpr double noteOffVelocitySeconds = 0.0125;
constexpr double pitchBendSeconds = 0.0125;
constexpr double timbreSeconds = 0.0245;
constexpr double pressureSeconds = 0.08;
} // namespace

MPEBuffers::MPEBuffers() : silence(new float[ParameterRamper::capacity]()) {}

uint64_t MPEBuffers::glide(double seconds) const noexcept
{
    const double samples = rate * seconds;
    return samples > 0.0 ? (uint64_t) samples : 0;
}

uint64_t MPEBuffers::getNoteOffVelocityGlide() const noexcept { return glide(noteOffVelocitySeconds); }
uint64_t MPEBuffers::getPitchBendGlide() const noexcept { return glide(pitchBendSeconds); }
uint64_t MPEBuffers::getPressureGlide() const noexcept { return glide(pressureSeconds); }
uint64_t MPEBuffers::getTimbreGlide() const noexcept { return glide(timbreSeconds); }

void MPEBuffers::post(const ChannelValues& values, float curve, ParameterRamper MPEChannelBuffers::*ramp) noexcept
{
    // The curve runs even at 0, where it changes nothing.
    for (size_t c = 0; c < channelCount; ++c)
        (channels[c].*ramp).postValue(KrelixDSP::responseCurve(values[c], curve));
}

void MPEBuffers::setNoteOffVelocities(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, &MPEChannelBuffers::noteOffVelocity);
}

void MPEBuffers::setPitchBendPositions(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, &MPEChannelBuffers::pitchBendPosition);
}

void MPEBuffers::setPressures(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, &MPEChannelBuffers::pressure);
}

void MPEBuffers::setTimbres(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, &MPEChannelBuffers::timbre);
}

void MPEBuffers::setExtraModulations(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, &MPEChannelBuffers::extraModulation);
}

const float* MPEBuffers::read(size_t channel, ParameterRamper MPEChannelBuffers::*ramp, uint64_t glideFrames,
                              size_t frames) noexcept
{
    if (channel >= channelCount)
    {
        lastHeld = true;
        return silence.get();
    }
    ParameterRamper& r = channels[channel].*ramp;
    if (r.takePostedChange())
        r.rampToRequested(glideFrames);
    bool changed = false;
    const float* block = r.getAndStep(frames, changed);
    lastHeld = r.isHeld();
    return block;
}

const float* MPEBuffers::getNoteOffVelocity(size_t channel, size_t frames) noexcept
{
    return read(channel, &MPEChannelBuffers::noteOffVelocity, getNoteOffVelocityGlide(), frames);
}

const float* MPEBuffers::getPitchBendPosition(size_t channel, size_t frames) noexcept
{
    return read(channel, &MPEChannelBuffers::pitchBendPosition, getPitchBendGlide(), frames);
}

const float* MPEBuffers::getPressure(size_t channel, size_t frames) noexcept
{
    return read(channel, &MPEChannelBuffers::pressure, getPressureGlide(), frames);
}

const float* MPEBuffers::getTimbre(size_t channel, size_t frames) noexcept
{
    return read(channel, &MPEChannelBuffers::timbre, getTimbreGlide(), frames);
}

const float* MPEBuffers::getExtraModulation(size_t channel, size_t frames) noexcept
{
    return read(channel, &MPEChannelBuffers::extraModulation, 0, frames);
}
