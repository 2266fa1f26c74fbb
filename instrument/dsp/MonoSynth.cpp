#include "instrument/dsp/MonoSynth.h"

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
    gate.block.reset(new float[SP::maxFrames]());
    velocity.block.reset(new float[SP::maxFrames]());
    events.reserve(eventCapacity);
    currentNote.note = 60;
    currentNote.velocity = 0;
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

void MonoSynth::shapeVelocity(const float* v, float amountPercent, float* out, unsigned long frames)
{
    const float x = (float) (127.0 + (double) amountPercent * -1.27);
    SP::mul_s_add_s(v, 127.0f - x, x, out, frames);
    SP::mul_s(out, 0.007874016f, out, frames);
}

void MonoSynth::readExpression(uint32_t channel, unsigned long offset, unsigned long count)
{
    if (count == 0)
        return;
    if (mpeBuffers == nullptr)
    {
        SP::clear(pressureBlock.get() + offset, count);
        SP::clear(timbreBlock.get() + offset, count);
        SP::clear(noteBendBlock.get() + offset, count);
        return;
    }
    SP::copy(mpeBuffers->getPressure(channel, count), pressureBlock.get() + offset, count);
    SP::copy(mpeBuffers->getTimbre(channel, count), timbreBlock.get() + offset, count);
    SP::copy(mpeBuffers->getPitchBendPosition(channel, count), noteBendBlock.get() + offset, count);
}

void MonoSynth::preProcessNotesBuffer(unsigned long frames)
{
    readExpression(mpeChannel, 0, frames);
    SP::fill(gate.block.get(), gate.held, frames);
    SP::fill(velocity.block.get(), velocity.held, frames);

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
            soundingStamp = event.order;
        }
        gate.held = noteOn ? 1.0f : 0.0f;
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

    if (done != frames)
        computePitchBuffer(frames - done, done);
}

void MonoSynth::holdNoteBlocks(unsigned long frames)
{
    SP::fill(gate.block.get(), gate.held, frames);
    SP::fill(velocity.block.get(), velocity.held, frames);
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
    float* pitch = pitchBlock.get() + offset;
    SP::copy(ramp, pitch, frames);
    currentPitch = ramp[frames - 1];
    SP::add(pitch, noteBendBlock.get() + offset, pitch, frames);
}
