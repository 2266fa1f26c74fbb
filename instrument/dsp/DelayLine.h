#pragma once

#include <memory>
#include <vector>

#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "instrument/dsp/DelayRead.h"
#include "instrument/dsp/DelayWrite.h"

// time in milliseconds, feedback as a gain; write feeds the line; recirculate, without feedback,
// passes the delayed signal on instead of the input.
struct DelayLineParameters
{
    ParameterInput time;
    ParameterInput feedback;
    bool write = true;
    bool recirculate = false;
};

// A multi-channel delay line with one ring and one cubic read tap per channel. The effects that
// run their own feedback loop use the tap and the ring directly (read, write); process runs the
// line's own loop. Audio thread only, after init.
class DelayLine : public MultiChannelProcessBlock<DelayLineParameters>
{
public:
    explicit DelayLine(float longestDelayMs);
    ~DelayLine() override;
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Allocates one ring per channel, so it belongs to preparation.
    void init(int numChannels, double newSampleRate) override;
    // Silences every ring; read and write positions keep their values.
    void clear() override;

    // In place: the buffer receives the delayed signal when writing, otherwise the signal that
    // would have been written. Runs in chunks of controlBlockSize frames, shorter than the
    // shortest delay, so no read reaches samples that the same call writes later. A channel the
    // line was not prepared for passes unchanged.
    void process(float* buffer, unsigned long frames, unsigned long channel, DelayLineParameters parameters) override;
    void process(float* buffer, unsigned long frames, unsigned long channel, const float* timeMs,
                 const float* feedback, bool write, bool recirculate);

    // Shapes the signal on its way back into the line; offset is the position of buffer within
    // the current block, for settings given per sample.
    virtual void preFeedbackProcess(float* buffer, unsigned long frames, unsigned long channel, unsigned long offset);

    void read(unsigned long channel, const float* delaySeconds, float* out, unsigned long frames);
    void read(unsigned long channel, float delaySeconds, float* out, unsigned long frames);
    void write(unsigned long channel, const float* samples, unsigned long frames);
    // write in two steps (DelayWrite::span and advance): where the channel's next samples go, when
    // they lie side by side, and the samples made written.
    float* writeSpan(unsigned long channel, unsigned long frames) noexcept { return writes[channel]->span(frames); }
    void advanceWrite(unsigned long channel, unsigned long frames) noexcept { writes[channel]->advance(frames); }

    float getMaxDelayMs() const noexcept { return maxDelayMs; }
    int getChannelCount() const noexcept { return (int) writes.size(); }
    const DelayWrite& getRing(unsigned long channel) const { return *writes[channel]; }
    DelayRead& getTap(unsigned long channel) { return *reads[channel]; }

protected:
    // steady: every sample of seconds holds the same delay.
    void processChunk(float* buffer, unsigned long frames, unsigned long channel, const float* seconds, bool steady,
                      const float* feedback, float feedbackGain, bool write, bool recirculate, unsigned long offset);

    float maxDelayMs;
    std::vector<std::unique_ptr<DelayWrite>> writes;
    std::vector<std::unique_ptr<DelayRead>> reads;
    std::unique_ptr<float[]> delayed;
    std::unique_ptr<float[]> work;
};
