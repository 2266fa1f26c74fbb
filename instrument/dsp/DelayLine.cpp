/*
 * Delays each channel through its own ring (DelayWrite) and reader (DelayRead), with optional
 * feedback or recirculation. init has to run before processing, since it builds the rings and
 * readers for the channel count and rate. process splits a block into chunks of at most
 * controlBlockSize frames and hands each one to processChunk. processChunk reads the delayed
 * signal, mixes feedback into what is written, and leaves either the delayed or the written signal
 * in the buffer. The two scratch blocks, delayed and work, are shared by all channels.
 */
#include "instrument/dsp/DelayLine.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

DelayLine::DelayLine(float longestDelayMs)
    : maxDelayMs(longestDelayMs), delayed(new float[SP::maxFrames]()), work(new float[SP::maxFrames]())
{
}

DelayLine::~DelayLine() = default;

void DelayLine::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    // Rebuilding the rings drops every stored sample, so a re-init also empties the delay.
    writes.clear();
    reads.clear();
    for (int c = 0; c < numChannels; ++c)
    {
        writes.emplace_back(new DelayWrite());
        // Each ring is sized from the longest delay given at construction and the new rate.
        writes.back()->init(maxDelayMs, (float) newSampleRate);
        reads.emplace_back(new DelayRead());
        reads.back()->init((float) newSampleRate);
    }
}

void DelayLine::clear()
{
    for (auto& ring : writes)
        ring->clear();
}

void DelayLine::preFeedbackProcess(float*, unsigned long, unsigned long, unsigned long) {}

void DelayLine::read(unsigned long channel, const float* delaySeconds, float* out, unsigned long frames)
{
    reads[channel]->process(delaySeconds, out, *writes[channel], frames);
}

void DelayLine::read(unsigned long channel, float delaySeconds, float* out, unsigned long frames)
{
    reads[channel]->process(delaySeconds, out, *writes[channel], frames);
}

void DelayLine::write(unsigned long channel, const float* samples, unsigned long frames)
{
    writes[channel]->write(samples, frames);
}

void DelayLine::process(float* buffer, unsigned long frames, unsigned long channel, DelayLineParameters p)
{
    // A channel that init did not build is passed through untouched.
    if (channel >= writes.size())
        return;
    if (p.time.useBuffer)
        return process(buffer, frames, channel, p.time.buffer, p.feedback.useBuffer ? p.feedback.buffer : nullptr,
                       p.write, p.recirculate);

    float* seconds = work.get();
    // The constant time is converted from milliseconds to seconds, so 250 ms becomes 0.25 in every
    // sample.
    SP::fill(seconds, p.time.value * 0.001f, frames);
    // With a constant feedback, its first value serves as one gain for the whole block.
    const float gain = p.feedback.first();
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        // The last chunk takes the remainder: with a control block of 64, 150 frames give chunks
        // of 64, 64 and 22.
        const unsigned long m = std::min(controlBlockSize, frames - s);
        processChunk(buffer + s, m, channel, seconds + s, true, nullptr, gain, p.write, p.recirculate, s);
    }
}

void DelayLine::process(float* buffer, unsigned long frames, unsigned long channel, const float* timeMs,
                        const float* feedback, bool write, bool recirculate)
{
    if (channel >= writes.size())
        return;
    float* seconds = work.get();
    SP::mul_s(timeMs, 0.001f, seconds, frames);
    float shortest = 0.0f, longest = 0.0f;
    SP::minMax(seconds, &shortest, &longest, frames);
    // When every sample asks for the same time, each chunk is read with one scalar time, the same
    // path a constant time takes.
    const bool steady = shortest == longest;
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        processChunk(buffer + s, m, channel, seconds + s, steady, feedback ? feedback + s : nullptr, 0.0f, write,
                     recirculate, s);
    }
}

// The chunk's delayed samples go to `delayed` at the chunk's own offset, and the signal to write
// to `work`, over the chunk's read times that the read has just used.
void DelayLine::processChunk(float* x, unsigned long m, unsigned long channel, const float* seconds, bool steady,
                             const float* feedback, float feedbackGain, bool write, bool recirculate,
                             unsigned long offset)
{
    // The offset keeps each chunk's samples at their own position in delayed and work, matching
    // the chunk's position in the buffer.
    float* out = delayed.get() + offset;
    if (steady)
        reads[channel]->process(seconds[0], out, *writes[channel], m);
    else
        reads[channel]->process(seconds, out, *writes[channel], m);

    const float* toWrite = x;
    // With feedback, the ring receives the input plus the delayed copy times the feedback;
    // preFeedbackProcess may reshape that copy first, and it does nothing here.
    if (feedback || feedbackGain != 0.0f)
    {
        float* back = work.get() + offset;
        SP::copy(out, back, m);
        preFeedbackProcess(back, m, channel, offset);
        if (feedback)
            SP::mul_add(back, feedback, x, back, m);
        else
            SP::mul_s_add(back, feedbackGain, x, back, m);
        toWrite = back;
    }
    else if (recirculate)
        toWrite = out;

    // When writing, the buffer ends up holding the delayed signal; otherwise the ring is left
    // untouched and the buffer gets what would have been written.
    if (write)
    {
        writes[channel]->write(toWrite, m);
        SP::copy(out, x, m);
    }
    else
        SP::copy(toWrite, x, m);
}
