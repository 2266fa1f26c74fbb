#include "instrument/dsp/MonoSynth.h"

#include <algorithm>
#include <cstring>

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/Synths/MPEBuffers.h"

using SP = SignalProcessing;

MonoSynth::MonoSynth()
    : pitchBlock(new float[SP::maxFrames]()),
      retriggerBlock(new float[SP::maxFrames]()),
      noteBendBlock(new float[SP::maxFrames]()),
      pressureBlock(new float[SP::maxFrames]()),
      timbreBlock(new float[SP::maxFrames]())
{
    // Zeroed, as the values they hold: a voice that never played reads them as held.
    gate.block.reset(new float[SP::maxFrames]());
    velocity.block.reset(new float[SP::maxFrames]());
    gate.heldFrames = velocity.heldFrames = SP::maxFrames;
    events.reserve(eventCapacity);
    currentNote.note = 60;
    currentNote.velocity = 0;
    // A voice's first note glides from the pitch the voice is built with, as from any note before
    // it; from pitch 0 it swept up from 8 Hz.
    pitchRamp.startRamp(currentPitch, 0, false);
}

MonoSynth::~MonoSynth() = default;

void MonoSynth::initBuffers(size_t index, ParameterBufferList* bufferList)
{
    voiceIndex = index;
    buffers = bufferList;
}

void MonoSynth::pushEvent(const Note& event) noexcept
{
    if (events.size() >= eventCapacity)
        events.erase(events.begin());
    events.push_back(event);
}

void MonoSynth::releaseNote(bool now)
{
    if (currentNote.velocity != 0)
    {
        currentNote.velocity = 0;
        pushEvent(currentNote);
    }
    if (now)
        releaseNow();
}

void MonoSynth::restartNotes() noexcept
{
    events.clear();
    currentPitch = 60.0f;
    pitchRamp.takePostedChange();
    pitchRamp.startRamp(currentPitch, 0, false);
    lastVelocity = 0.0f;
    soundingStamp = 0;
    currentNote = Note {};
    currentNote.note = 60;
    currentNote.velocity = 0;
}

void MonoSynth::shapeVelocity(const float* v, float amountPercent, float* out, unsigned long frames)
{
    const float x = (float) (127.0 + (double) amountPercent * -1.27);
    SP::mul_s_add_s(v, 127.0f - x, x, out, frames);
    SP::mul_s(out, 0.007874016f, out, frames);
}

namespace
{
// The block's leading samples filled with value, unless they hold its bits already: the bits
// they hold are kept beside the count, so that the block itself is not read to find that out.
void fillHeldBits(float* block, size_t& heldFrames, uint32_t& heldBits, float value, unsigned long count) noexcept
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (heldFrames >= count && count > 0 && bits == heldBits)
        return;
    KrelixDSP::fillHeld(block, heldFrames, value, count);
    heldBits = bits;
}

// From the start of the block, a source of one value refills only what changed.
void readInto(float* block, size_t& heldFrames, uint32_t& heldBits, const float* source, bool held,
              unsigned long offset, unsigned long count) noexcept
{
    if (offset == 0 && held)
    {
        fillHeldBits(block, heldFrames, heldBits, source[0], count);
        return;
    }
    SP::copy(source, block + offset, count);
    heldFrames = 0;
}

void clearFrom(float* block, size_t& heldFrames, uint32_t& heldBits, unsigned long offset, unsigned long count) noexcept
{
    if (offset == 0)
    {
        fillHeldBits(block, heldFrames, heldBits, 0.0f, count);
        return;
    }
    SP::clear(block + offset, count);
    heldFrames = 0;
}
} // namespace

void MonoSynth::readExpression(uint32_t channel, unsigned long offset, unsigned long count)
{
    if (count == 0)
        return;
    if (mpeBuffers == nullptr)
    {
        clearFrom(pressureBlock.get(), pressureHeldFrames, pressureHeldBits, offset, count);
        clearFrom(timbreBlock.get(), timbreHeldFrames, timbreHeldBits, offset, count);
        clearFrom(noteBendBlock.get(), noteBendHeldFrames, noteBendHeldBits, offset, count);
        return;
    }
    // The part's blocks of the channel, from the same sample on as the voice's.
    MPEBuffers& mpe = *mpeBuffers;
    const float* pressure = mpe.getPressure(channel);
    readInto(pressureBlock.get(), pressureHeldFrames, pressureHeldBits, pressure + offset, mpe.lastReadHeld(), offset,
             count);
    const float* timbre = mpe.getTimbre(channel);
    readInto(timbreBlock.get(), timbreHeldFrames, timbreHeldBits, timbre + offset, mpe.lastReadHeld(), offset, count);
    const float* bend = mpe.getPitchBendPosition(channel);
    readInto(noteBendBlock.get(), noteBendHeldFrames, noteBendHeldBits, bend + offset, mpe.lastReadHeld(), offset,
             count);
}

void MonoSynth::clearRetrigger(unsigned long frames) noexcept
{
    if (retriggerEnd == 0)
        return;
    SP::clear(retriggerBlock.get(), frames);
    if (retriggerEnd <= frames)
        retriggerEnd = 0;
}

ParameterInput MonoSynth::gateInput(unsigned long frames) const noexcept
{
    return gate.heldFrames >= frames ? ParameterInput::fromHeldBuffer(gate.block.get())
                                     : ParameterInput::fromBuffer(gate.block.get());
}

ParameterInput MonoSynth::velocityInput(unsigned long frames) const noexcept
{
    return velocity.heldFrames >= frames ? ParameterInput::fromHeldBuffer(velocity.block.get())
                                         : ParameterInput::fromBuffer(velocity.block.get());
}

ParameterInput MonoSynth::retriggerInput() const noexcept
{
    return retriggerEnd == 0 ? ParameterInput::fromHeldBuffer(retriggerBlock.get())
                             : ParameterInput::fromBuffer(retriggerBlock.get());
}

void MonoSynth::preProcessNotesBuffer(unsigned long frames)
{
    readExpression(mpeChannel, 0, frames);
    holdNoteBlocks(frames);

    if (events.empty())
    {
        computePitchBuffer(frames, 0);
        return;
    }

    unsigned long done = 0; // the end of the part whose pitch is computed
    size_t consumed = 0;
    for (Note& event : events)
    {
        const bool noteOn = event.velocity != 0;
        // An event at the block's end or beyond belongs to a later block; one at exactly frames
        // would otherwise write its retrigger impulse one past the block.
        if (event.offset >= (int64_t) frames)
        {
            event.offset -= (int64_t) frames;
            break;
        }
        // Offsets index the blocks: one before the part already done (queued after a deferred
        // event, or negative) plays where that part ends.
        const unsigned long at = event.offset > (int64_t) done ? (unsigned long) event.offset : done;
        const float v = noteOn ? (float) event.velocity / 127.0f : lastVelocity;

        readExpression(event.channel, at, frames - at);

        if (noteOn && event.order != soundingStamp)
        {
            retriggerBlock[at] = 1.0f;
            retriggerEnd = std::max<size_t>(retriggerEnd, at + 1);
            soundingStamp = event.order;
        }
        // A value like the one held leaves the block as it was.
        const float nextGate = noteOn ? 1.0f : 0.0f;
        if (std::memcmp(&nextGate, &gate.held, sizeof nextGate) != 0)
            gate.heldFrames = 0;
        if (std::memcmp(&v, &velocity.held, sizeof v) != 0)
            velocity.heldFrames = 0;
        gate.held = nextGate;
        velocity.held = v;
        SP::fill(gate.block.get() + at, gate.held, frames - at);
        SP::fill(velocity.block.get() + at, velocity.held, frames - at);

        computePitchBuffer(at - done, done);
        const float target = (float) event.note;
        if (pitchRamp.getRequestedValue() != target)
            pitchRamp.postValue(target);

        lastVelocity = v;
        ++consumed;
        done = at;
    }
    events.erase(events.begin(), events.begin() + (std::ptrdiff_t) consumed);
    // Events at the block's first sample alone filled the gate and velocity blocks whole.
    if (consumed > 0 && done == 0)
    {
        gate.heldFrames = frames;
        velocity.heldFrames = frames;
    }

    if (done != frames)
        computePitchBuffer(frames - done, done);
}

void MonoSynth::followWhileSilent(unsigned long frames)
{
    readExpression(mpeChannel, 0, frames);
    holdNoteBlocks(frames);
}

void MonoSynth::holdNoteBlocks(unsigned long frames)
{
    KrelixDSP::fillHeld(gate.block.get(), gate.heldFrames, gate.held, frames);
    KrelixDSP::fillHeld(velocity.block.get(), velocity.heldFrames, velocity.held, frames);
}

void MonoSynth::computePitchBuffer(unsigned long frames, unsigned long offset)
{
    // Two events at one sample leave nothing between them; the second one's re-target follows.
    if (frames == 0)
        return;

    uint64_t glideFrames = 0;
    if (glideEnabled && glideTime != nullptr)
    {
        const double length = (double) glideTime[0] * sampleRate * 0.001;
        if (length >= 1.0 && length < (double) UINT32_MAX)
            glideFrames = (uint64_t) length;
    }
    if (pitchRamp.takePostedChange())
        pitchRamp.rampToRequested(glideFrames);

    bool changed = false;
    const float* ramp = pitchRamp.getAndStep(frames, changed);
    currentPitch = ramp[frames - 1];
    SP::add(ramp, noteBendBlock.get() + offset, pitchBlock.get() + offset, frames);
}
