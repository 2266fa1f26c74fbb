#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Per-channel expression values (note-off velocity, pitch bend, pressure, timbre, extra
// modulation) turned into smooth per-sample blocks for the voices, each kind with its own glide.
//
// Threads: the setters may run on any thread; they only post a requested value through the
// ramp's atomic change counter. The getters run on the audio thread and re-target a ramp once per
// posted change. Every read of a channel advances its ramp by the frames read.
class MPEBuffers
{
public:
    static constexpr size_t channelCount = 16;
    using ChannelValues = std::array<float, channelCount>;

    struct MPEChannelBuffers
    {
        ParameterRamper noteOffVelocity;
        ParameterRamper pitchBendPosition;
        ParameterRamper pressure;
        ParameterRamper timbre;
        ParameterRamper extraModulation;
    };

    MPEBuffers();

    MPEBuffers(const MPEBuffers&) = delete;
    MPEBuffers& operator=(const MPEBuffers&) = delete;

    void init(double sampleRate) noexcept { rate = sampleRate; }
    double getSampleRate() const noexcept { return rate; }

    // Each value passes the response curve of that amount before it is posted; a value equal to
    // the one already requested posts nothing, so it never restarts a glide.
    void setNoteOffVelocities(const ChannelValues& values, float curve) noexcept;
    void setPitchBendPositions(const ChannelValues& values, float curve) noexcept;
    void setPressures(const ChannelValues& values, float curve) noexcept;
    void setTimbres(const ChannelValues& values, float curve) noexcept;
    void setExtraModulations(const ChannelValues& values, float curve) noexcept;

    // The next frames samples (at most 4096) of that channel's ramp. A channel outside 0..15 has
    // no expression and reads a silent block.
    const float* getNoteOffVelocity(size_t channel, size_t frames) noexcept;
    const float* getPitchBendPosition(size_t channel, size_t frames) noexcept;
    const float* getPressure(size_t channel, size_t frames) noexcept;
    const float* getTimbre(size_t channel, size_t frames) noexcept;
    // Jumps to a new value instead of gliding.
    const float* getExtraModulation(size_t channel, size_t frames) noexcept;
    // Whether every sample of the block the last getter handed out has one value.
    bool lastReadHeld() const noexcept { return lastHeld; }

    // Glide lengths in samples at the current sample rate.
    uint64_t getNoteOffVelocityGlide() const noexcept;
    uint64_t getPitchBendGlide() const noexcept;
    uint64_t getPressureGlide() const noexcept;
    uint64_t getTimbreGlide() const noexcept;

private:
    uint64_t glide(double seconds) const noexcept;
    const float* read(size_t channel, ParameterRamper MPEChannelBuffers::*ramp, uint64_t glideFrames,
                      size_t frames) noexcept;
    void post(const ChannelValues& values, float curve, ParameterRamper MPEChannelBuffers::*ramp) noexcept;

    double rate = 44100.0;
    std::array<MPEChannelBuffers, channelCount> channels;
    std::unique_ptr<float[]> silence;
    bool lastHeld = true;
};
