/*
 * Keeps one ParameterRamper for each of 16 channels and five expression kinds, and hands voices
 * the per-part blocks those ramps produce. Setters push curved values into the ramps, which count
 * up the shared posted counter. beginBlock takes those changes, starts glides whose lengths follow
 * the sample rate, and steps each gliding ramp into parts. read steps a resting ramp lazily the
 * first time a part asks for it, keyed by the part counter, so voices reading one channel share
 * one step.
 */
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

// silence starts as zeros and is sized to the ramp capacity; every ramp reports its posts through
// the one posted counter.
MPEBuffers::MPEBuffers() : silence(new float[ParameterRamper::capacity]())
{
    for (size_t c = 0; c < channelCount; ++c)
        for (size_t k = 0; k < kindCount; ++k)
            ramp(c, (Kind) k).setPostSignal(&posted);
}

ParameterRamper& MPEBuffers::ramp(size_t channel, Kind kind) noexcept
{
    MPEChannelBuffers& c = channels[channel];
    switch (kind)
    {
        case NoteOffVelocity: return c.noteOffVelocity;
        case PitchBendPosition: return c.pitchBendPosition;
        case Pressure: return c.pressure;
        case Timbre: return c.timbre;
        // ExtraModulation, and any value past it, maps to extraModulation.
        default: return c.extraModulation;
    }
}

uint64_t MPEBuffers::glide(double seconds) const noexcept
{
    // Truncated toward zero: e.g. 44100 Hz x 0.0125 s = 551.25, so 551 samples; a non-positive or
    // NaN product gives 0.
    const double samples = rate * seconds;
    return samples > 0.0 ? (uint64_t) samples : 0;
}

uint64_t MPEBuffers::getNoteOffVelocityGlide() const noexcept { return glide(noteOffVelocitySeconds); }
uint64_t MPEBuffers::getPitchBendGlide() const noexcept { return glide(pitchBendSeconds); }
uint64_t MPEBuffers::getPressureGlide() const noexcept { return glide(pressureSeconds); }
uint64_t MPEBuffers::getTimbreGlide() const noexcept { return glide(timbreSeconds); }

uint64_t MPEBuffers::glideOf(Kind kind) const noexcept
{
    switch (kind)
    {
        case NoteOffVelocity: return getNoteOffVelocityGlide();
        case PitchBendPosition: return getPitchBendGlide();
        case Pressure: return getPressureGlide();
        case Timbre: return getTimbreGlide();
        // ExtraModulation glides over zero samples.
        default: return 0;
    }
}

void MPEBuffers::post(const ChannelValues& values, float curve, Kind kind) noexcept
{
    // The curve runs even at 0, where it changes nothing.
    for (size_t c = 0; c < channelCount; ++c)
        ramp(c, kind).postValue(KrelixDSP::responseCurve(values[c], curve));
}

void MPEBuffers::setNoteOffVelocities(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, NoteOffVelocity);
}

void MPEBuffers::setPitchBendPositions(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, PitchBendPosition);
}

void MPEBuffers::setPressures(const ChannelValues& values, float curve) noexcept { post(values, curve, Pressure); }

void MPEBuffers::setTimbres(const ChannelValues& values, float curve) noexcept { post(values, curve, Timbre); }

void MPEBuffers::setExtraModulations(const ChannelValues& values, float curve) noexcept
{
    post(values, curve, ExtraModulation);
}

void MPEBuffers::beginBlock(size_t frames) noexcept
{
    ++part;
    partFrames = frames;
    // Acquire pairs with the release in postValue: a count seen here has its ramp's count behind it.
    const uint32_t count = posted.load(std::memory_order_acquire);
    // Nothing posted since the last part and no glide left: every ramp rests, so reads fill
    // lazily; part has already moved on, so stale PartBlocks still refill.
    if (count == postedSeen && gliding == 0)
        return;
    // Recorded before the ramps take their changes, so a post landing during the loop leaves
    // posted past this count and is caught next part.
    postedSeen = count;
    gliding = 0;
    // A gliding ramp moves here, read or not; one at rest is filled when first read.
    for (size_t c = 0; c < channelCount; ++c)
        for (size_t k = 0; k < kindCount; ++k)
        {
            ParameterRamper& r = ramp(c, (Kind) k);
            if (r.takePostedChange())
                r.rampToRequested(glideOf((Kind) k));
            // A ramp at rest after taking any change is left to read, which steps it only if a
            // voice asks.
            if (r.getRemaining() == 0)
                continue;
            bool changed = false;
            // Stamped with part, so read returns this block rather than stepping the ramp a second
            // time.
            parts[c][k] = { r.getAndStep(frames, changed), r.isHeld(), part };
            // Ramps still mid-glide after this step keep the next part's scan running until all of
            // them finish.
            gliding += r.getRemaining() > 0 ? 1 : 0;
        }
}

void MPEBuffers::settle() noexcept
{
    for (size_t c = 0; c < channelCount; ++c)
        for (size_t k = 0; k < kindCount; ++k)
        {
            ParameterRamper& r = ramp(c, (Kind) k);
            r.takePostedChange();
            r.jumpToRequested();
            // Part 0 never matches the counter, which starts at 1 and only rises, so the next read
            // refills from the settled ramp.
            parts[c][k].part = 0;
        }
    // Posts taken above are marked seen, so the next beginBlock can skip its scan.
    postedSeen = posted.load(std::memory_order_acquire);
    gliding = 0;
}

const float* MPEBuffers::read(size_t channel, Kind kind) noexcept
{
    if (channel >= channelCount)
    {
        // The silent block is marked held, so a caller checking lastReadHeld treats it as one
        // value.
        lastHeld = true;
        return silence.get();
    }
    PartBlock& p = parts[channel][kind];
    if (p.part != part)
    {
        ParameterRamper& r = ramp(channel, kind);
        bool changed = false;
        // First read of a resting ramp this part: it is stepped by partFrames now, and later
        // readers of the same channel reuse the block.
        p = { r.getAndStep(partFrames, changed), r.isHeld(), part };
    }
    lastHeld = p.held;
    return p.block;
}

const float* MPEBuffers::getNoteOffVelocity(size_t channel) noexcept { return read(channel, NoteOffVelocity); }
const float* MPEBuffers::getPitchBendPosition(size_t channel) noexcept { return read(channel, PitchBendPosition); }
const float* MPEBuffers::getPressure(size_t channel) noexcept { return read(channel, Pressure); }
const float* MPEBuffers::getTimbre(size_t channel) noexcept { return read(channel, Timbre); }
const float* MPEBuffers::getExtraModulation(size_t channel) noexcept { return read(channel, ExtraModulation); }
