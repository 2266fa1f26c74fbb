#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// Per-channel expression values (note-off velocity, pitch bend, pressure, timbre, extra
// modulation) turned into smooth per-sample blocks for the voices, each kind with its own glide.
//
// The owner begins every rendering part with beginBlock: each ramp takes a posted change there
// and moves on by the part's length once, however many voices read its channel, so a glide runs
// at its own speed wherever the parts begin and whoever reads it.
//
// Threads: the setters may run on any thread; they only post a requested value through the
// ramp's atomic change counter. beginBlock and the getters run on the audio thread.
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

    // A part of frames samples (at most 4096) begins: changes posted since the last part start
    // their glides here, and every gliding ramp moves on by frames.
    void beginBlock(size_t frames) noexcept;
    // Every ramp at its requested value, its glide and any change not yet taken ended.
    void settle() noexcept;

    // The current part's block of that channel's ramp, from the part's first sample. A channel
    // outside 0..15 has no expression and reads a silent block.
    const float* getNoteOffVelocity(size_t channel) noexcept;
    const float* getPitchBendPosition(size_t channel) noexcept;
    const float* getPressure(size_t channel) noexcept;
    const float* getTimbre(size_t channel) noexcept;
    // Jumps to a new value instead of gliding.
    const float* getExtraModulation(size_t channel) noexcept;
    // Whether every sample of the block the last getter handed out has one value.
    bool lastReadHeld() const noexcept { return lastHeld; }

    // Glide lengths in samples at the current sample rate.
    uint64_t getNoteOffVelocityGlide() const noexcept;
    uint64_t getPitchBendGlide() const noexcept;
    uint64_t getTimbreGlide() const noexcept;
    uint64_t getPressureGlide() const noexcept;

private:
    enum Kind : size_t
    {
        NoteOffVelocity,
        PitchBendPosition,
        Pressure,
        Timbre,
        ExtraModulation,
        kindCount
    };
    // A ramp's block of the current part, once it has one.
    struct PartBlock
    {
        const float* block = nullptr;
        bool held = true;
        uint64_t part = 0;
    };

    uint64_t glide(double seconds) const noexcept;
    uint64_t glideOf(Kind kind) const noexcept;
    ParameterRamper& ramp(size_t channel, Kind kind) noexcept;
    const float* read(size_t channel, Kind kind) noexcept;
    void post(const ChannelValues& values, float curve, Kind kind) noexcept;

    double rate = 44100.0;
    std::array<MPEChannelBuffers, channelCount> channels;
    std::array<std::array<PartBlock, kindCount>, channelCount> parts {};
    std::unique_ptr<float[]> silence;
    bool lastHeld = true;
    uint64_t part = 1;
    size_t partFrames = 0;
    // Counted up by every post to any ramp; the count the last beginBlock saw, and how many ramps
    // were still gliding after it: with neither, a part moves nothing.
    std::atomic<uint32_t> posted { 0 };
    uint32_t postedSeen = 0;
    size_t gliding = 0;
};
