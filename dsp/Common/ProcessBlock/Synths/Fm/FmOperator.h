#pragma once

#include <memory>
#include <vector>

#include "dsp/Common/ProcessBlock/Mix/Gain.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "dsp/Common/ProcessBlock/Synths/ADSR.h"
#include "dsp/Common/ProcessBlock/Synths/Fm/FmVoice.h"

// Blocks of `frames` samples; null means absent.
struct FmOperatorParameters
{
    const float* pitch = nullptr;          // semitones above MIDI note 0
    const float* coarse = nullptr;         // frequency ratio
    const float* fine = nullptr;           // added to the ratio
    const float* fixedFrequency = nullptr; // Hz
    const float* multiplier = nullptr;     // factor on the fixed frequency
    const float* modulation = nullptr;     // phase offsets in cycles, the summed modulators
    const float* volume = nullptr;         // decibels
    const float* feedback = nullptr;       // cycles of phase per unit of own output
    // The pitch in Hz (FmVoice::pitchFrequency), shared by operators on one pitch; used instead of
    // the pitch in both forms.
    const float* pitchFrequency = nullptr;
    // Set where the block above is known to hold one value throughout (ParameterInput::held),
    // which spares the operator looking; false claims nothing.
    bool pitchHeld = false; // pitch, or pitchFrequency when given
    bool coarseHeld = false;
    bool fineHeld = false;
    bool fixedFrequencyHeld = false;
    bool multiplierHeld = false;
    bool volumeHeld = false;
    bool feedbackHeld = false;
};

// One FM operator: volume x envelope x cos(2 pi (phase + modulation)), where the modulation is
// the summed output of other operators (block form) or, when a feedback block is given, the
// operator's own previous sample times the feedback amount (rendered sample by sample).
// Audio thread only, after init.
class FmOperator : public MultiChannelProcessBlock<FmOperatorParameters>
{
public:
    // The sample-by-sample loop of one feedback operator for one block, its inputs prepared. The
    // loops of several operators (of several voices) run side by side in one pass: each is a
    // chain of dependent operations that leaves the processor waiting, and chains side by side
    // fill those waits.
    struct FeedbackLane
    {
        float* out = nullptr;      // the operator's output; may be where the amplitude block is
        ParameterInput amplitude;  // of each sample: a block, or one value for the whole block
        ParameterInput feedback;   // cycles of phase per unit of own output
        ParameterInput frequency;  // Hz
        // The factor on each sample of a frequency block, for a block of the pitch in Hz that a
        // held ratio scales; 1 otherwise, and always for one value.
        float frequencyScale = 1.0f;
        float secondsPerSample = 0.0f;
        float offset = 0.0f;              // half cycles, added to every sample's phase
        float phase = 0.0f;               // cycles, at the block's first sample
        float modulation = 0.0f;          // half cycles, the first sample's fed-back output
    };

    FmOperator();
    ~FmOperator() override;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;

    // Finished once the amplitude envelope rests at exactly 0.
    bool isFinished() const noexcept { return envelope.level == 0.0f; }
    // Fades the operator out at peak / 128 per sample (voice stealing).
    void releaseNow() noexcept { envelope.state = KrelixDSP::ADSR::FastRelease; }
    void setRetrigger(bool on) noexcept { envelope.retrigger = on; }

    // Renders the amplitude envelope of the next process call; the velocity is its peak level.
    void preProcessEnvelopes(const float* gate, const float* retrigger, const float* velocity, unsigned long frames,
                             KrelixDSP::ADSR::ADSRParameters times);
    // The same with inputs that may be marked held.
    void preProcessEnvelopes(ParameterInput gate, ParameterInput retrigger, ParameterInput velocity,
                             unsigned long frames, KrelixDSP::ADSR::ADSRParameters times);
    // The same in two steps, so that many envelopes run side by side (ADSR::renderLanes): the
    // envelope's lane, then its result.
    void envelopeLane(KrelixDSP::ADSR::Lane& lane, const ParameterInput& gate, const ParameterInput& retrigger,
                      const ParameterInput& velocity, const KrelixDSP::ADSR::ADSRParameters& times) noexcept;
    void takeEnvelope(const ParameterInput& level) noexcept { amplitudeEnvelope = level; }
    void process(float* out, unsigned long frames, unsigned long channel, FmOperatorParameters parameters) override;

    // The feedback form in three steps, so that one pass renders the loops of many operators:
    // prepareFeedback works out the frequencies and the amplitude (in out) of the block,
    // renderFeedback runs the loops of `count` lanes, finishFeedback keeps the lane's phase and
    // fed-back output for the next block. The lane's blocks belong to the operator until then.
    FeedbackLane prepareFeedback(float* out, unsigned long frames, unsigned long channel,
                                 const FmOperatorParameters& parameters);
    static void renderFeedback(FeedbackLane* lanes, size_t count, unsigned long frames) noexcept;
    void finishFeedback(const FeedbackLane& lane, unsigned long channel) noexcept;

    bool fixed = false; // fixed-frequency mode
    FmVoice voice;
    KrelixDSP::ADSR envelope;
    Gain gain;

private:
    FmVoiceParameters voiceParameters(const FmOperatorParameters& p) const noexcept;
    void processBlock(float* out, unsigned long frames, unsigned long channel, const FmOperatorParameters& p);
    void processFeedback(float* out, unsigned long frames, unsigned long channel, const FmOperatorParameters& p);

    std::unique_ptr<float[]> envelopeBlock;
    // The envelope of the block: one value, or envelopeBlock, or the block of an operator's
    // envelope that rendered alike (ADSR::Lane::readsResultOnly).
    ParameterInput amplitudeEnvelope;
    // Per channel: the last output sample times the feedback amount, the next sample's modulation.
    std::vector<float> lastOutput;
};
