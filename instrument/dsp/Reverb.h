#pragma once

#include <cstdint>
#include <memory>

#include "instrument/dsp/DelayGroup.h"
#include "instrument/dsp/DelayLineDamped.h"

namespace KrelixDSP
{
// A four-line feedback delay network: four damped mono lines whose outputs are mixed by an
// unscaled four-point Hadamard matrix (sums and differences) and written back, with the left and
// right inputs entering lines 0 and 1. The owner fills the inputs and the per-sample decay gain,
// then runs doReverb. Audio thread only, after init.
class Reverb : public DelayGroup<DelayLineDamped>
{
public:
    static constexpr size_t lineCount = 4;
    static const float delayInitTimes[lineCount]; // milliseconds, lines 0 to 3

    Reverb();
    ~Reverb() override;

    // The lines are mono whatever the channel count; a one-channel output makes the network mono.
    void init(int numChannels, double newSampleRate) override;

    // The network over `frames` samples of the inputs and the decay gain, in chunks of at most
    // controlBlockSize frames so that no line reads what the same call writes into it later
    // (whatever the block length, the result is that of 64-frame blocks). cutoff in Hz and
    // dampingPercent per sample. Afterwards leftOutput and rightOutput hold the two outputs.
    void doReverb(unsigned long frames, const float* cutoff, const float* dampingPercent, const float* unused);

    // doReverb in steps, for an owner that runs filters of its own beside the lines' (their
    // recursions then share the waits): beginReverb for the block (its blocks stay in place until
    // the last chunk is finished), then for each chunk in order (at offset, at most
    // controlBlockSize frames) readChunk, the lanes it gave, and finishChunk. readChunk reads the
    // lines and describes their damping filters in lanes, answering how many it filled; a filter
    // that cannot run as a lane is run at once instead. Lanes run through SignalProcessing::
    // biquadLanes are followed by finishLanes (StereoBiquad leaves them finished).
    void beginReverb(unsigned long frames, const float* cutoff, const float* dampingPercent);
    size_t readChunk(unsigned long offset, unsigned long frames, SignalProcessing::BiquadLane* lanes);
    void finishLanes() noexcept;
    void finishChunk(unsigned long offset, unsigned long frames);


    // The gain applied to every line's output per pass, for a tail falling by 60 dB in
    // lengthSeconds measured on the longest line; kept below 0.5, where the matrix (which
    // doubles the signal) would make the loop gain reach 1.
    float decayGainForLength(float lengthSeconds) const;
    // Fills decayGain[offset .. offset + frames) with a linear ramp from the last gain to the gain
    // for lengthSeconds, reaching it one sample after the end.
    void rampDecayGain(float lengthSeconds, unsigned long offset, unsigned long frames);

    float* leftInput() noexcept { return inputs[0].get(); }
    float* rightInput() noexcept { return inputs[1].get(); }
    const float* leftOutput() const noexcept { return outputs[0].get(); }
    const float* rightOutput() const noexcept { return outputs[1].get(); }
    float* decayGainBlock() noexcept { return decayGain.get(); }

    static constexpr float longestDecayGain = 0.49f;
    float outputGain = 0.259f;
    float lastDecayGain = 0.0f;
    bool mono = false;

private:
    // in: where each line's new samples go.
    void mixChunk(unsigned long offset, unsigned long frames, float* const* in);

    std::unique_ptr<float[]> decayGain;
    // lengthGain: decayGainForLength of the length with lengthBits, the longest line at lengthLineMs
    bool gainForLengthKnown = false;
    uint32_t lengthBits = 0;
    float lengthLineMs = 0.0f;
    float lengthGain = 0.0f;
    std::unique_ptr<float[]> inputs[2];
    std::unique_ptr<float[]> outputs[2];
    std::unique_ptr<float[]> lineIn[lineCount];
    std::unique_ptr<float[]> delayed[lineCount];   // what the lines read
    std::unique_ptr<float[]> lowPassed[lineCount]; // the damping filters' outputs
    const float* dampingCutoff = nullptr;          // the block's, from beginReverb
    std::unique_ptr<float[]> dampingAmount;        // 0 to 1
};
} // namespace KrelixDSP
