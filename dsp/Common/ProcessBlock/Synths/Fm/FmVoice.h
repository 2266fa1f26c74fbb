#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Oscillators/CosOscillator.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

struct FmVoiceParameters
{
    ParameterInput pitch;          // semitones above MIDI note 0
    ParameterInput coarse;         // frequency ratio
    ParameterInput fine;           // added to the ratio
    ParameterInput fixedFrequency; // Hz
    ParameterInput multiplier;     // factor on the fixed frequency
    const float* modulation = nullptr; // phase offsets in cycles; null for none
    bool fixed = false;                // fixed-frequency mode
    // The pitch already turned into Hz by pitchFrequency(), when the caller has it: several
    // oscillators on one pitch then share one exponential per sample. Replaces pitch.
    const float* pitchFrequency = nullptr;
    bool pitchFrequencyHeld = false; // pitchFrequency holds one value throughout
};

// The oscillator layer of one FM operator: turns a pitch and ratio, or a fixed frequency, into a
// frequency block and renders cos(2 pi (phase + modulation)) from it. Audio thread only, after init.
class FmVoice : public MultiChannelProcessBlock<FmVoiceParameters>
{
public:
    FmVoice();
    ~FmVoice() override;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    void process(float* out, unsigned long frames, unsigned long channel, FmVoiceParameters parameters) override;
    // What process writes, then multiplied by gain (mul_s), in one pass where the oscillator
    // takes the frequency as the shared pitch block times a ratio; false, with nothing done,
    // otherwise.
    bool processScaled(float* out, unsigned long frames, unsigned long channel, const FmVoiceParameters& parameters,
                       float gain);
    // The phase process would leave for the next block, without rendering: for an oscillator
    // whose samples all become zeros.
    void advance(unsigned long frames, unsigned long channel, const FmVoiceParameters& parameters);

    // The frequency in Hz of each of the next `frames` samples, as process renders them (the
    // modulation plays no part). The block stays valid until the next call of either.
    const float* renderFrequency(unsigned long frames, const FmVoiceParameters& parameters);
    // Whether every sample of that block has one value, as the inputs' held marks tell, and then
    // that value, worked out as for the block.
    static bool isFrequencyHeld(const FmVoiceParameters& parameters) noexcept;
    static float heldFrequency(const FmVoiceParameters& parameters) noexcept;
    // Whether renderFrequency gives each sample of the shared pitch block in Hz times one ratio
    // (a pitch that moves, a coarse and fine ratio that hold), and then that ratio.
    static bool scalesPitchFrequency(const FmVoiceParameters& parameters, float& ratio) noexcept;

    // frames samples of the pitch in Hz, as process computes it from a pitch block. A held block
    // (no glide, no vibrato) takes one exponential, with the bits of one per sample.
    static void pitchFrequency(const float* pitch, float* hz, unsigned long frames);
    // The same for a block already known to move, which is not looked through again.
    static void movingPitchFrequency(const float* pitch, float* hz, unsigned long frames);

    // The value pitchFrequency gives every sample of a block that holds pitch.
    static float heldPitchFrequency(float pitch) noexcept;

    // MIDI note 0 in Hz and ln 2 / 12: the pitch-to-frequency law of the operators.
    static constexpr float noteZeroFrequency = 8.17579937f;
    static constexpr float semitoneLog = 0.0577622652f;

    CosOscillator oscillator;

private:
    static void fillPitchFrequency(float pitch, float* hz, unsigned long frames);

    std::unique_ptr<float[]> frequencyBlock;
};
