#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"
#include "instrument/dsp/FmAlgorithm.h"

class ParameterBufferList;

// A voice's four operators and their output blocks, run through the current algorithm once per
// block. Every parameter block is the voice's own copy from the buffer list, so per-voice
// modulation reaches the operators. Audio thread only, after init.
class FmGenerator : private ProcessBlock
{
public:
    // An operator's ids, as distances from its "AmpAttack" id.
    enum OperatorParameter : int32_t
    {
        Mode = -7,
        Coarse = -6,
        Fine = -5,
        FixedFrequency = -4,
        Multiplier = -3,
        Velocity = -2,
        Volume = -1,
        AmpAttack = 0,
        AmpDecay = 1,
        AmpSustain = 2,
        AmpRelease = 3,
    };
    static size_t operatorParameterId(size_t op, OperatorParameter parameter) noexcept;

    FmGenerator();
    ~FmGenerator() override;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;

    // Once, when the voice is built.
    void setBuffers(size_t voiceIndex, ParameterBufferList* buffers) noexcept;
    // The shared table the "Algorithm" value indexes; FmAlgorithm::table() until set. Read, never
    // copied, on the audio thread.
    void setAlgorithms(const std::vector<FmAlgorithm>* table) noexcept;
    // The voice's pitch block in semitones, set at the start of every block.
    void setPitch(const float* pitchBlock) noexcept { pitch = pitchBlock; }

    // The routing of this block: the entry the first sample of the voice's "Algorithm" block
    // selects (truncated and kept inside the table), entry 0 while there is no such block.
    const FmAlgorithm& currentAlgorithm() noexcept;
    // The routing the voice renders with: the algorithm beginRender took last, or, before it
    // has taken one since the voice fell silent, the current one.
    const FmAlgorithm& routing() noexcept;

    // Renders frames samples of the sum of the current algorithm's carriers into out. The
    // operators' envelopes for the block must have been prepared.
    void render(float* out, unsigned long frames);

    // The same in steps, so that the voice manager can run the feedback loops of all its voices
    // side by side (FmOperator::renderFeedback): beginRender reads the block's algorithm and
    // prepares the feedback operator's lane; finishRender keeps what the lane left and renders
    // the other operators and the carriers' sum.
    FmOperator::FeedbackLane beginRender(unsigned long frames);
    void finishRender(const FmOperator::FeedbackLane& lane, float* out, unsigned long frames);

    FmOperator& getOperator(size_t op) noexcept { return *operators[op]; }
    const FmOperator& getOperator(size_t op) const noexcept { return *operators[op]; }
    const float* getOperatorOutput(size_t op) const noexcept { return outputs[op].get(); }

    // Whether beginRender takes the algorithm anew; otherwise the one taken last stays
    // (ControlGrid).
    bool controlRefresh = true;

private:
    // The voice's block of that id, or a silent one while the buffer list has none.
    const float* block(size_t id) noexcept;
    // The same as an input, marked held where the buffer list knows it holds one value.
    ParameterInput input(size_t id) noexcept;
    FmOperatorParameters operatorParameters(size_t op, const float* modulation) noexcept;

    ParameterBufferList* buffers = nullptr;
    size_t voice = 0;
    const float* pitch = nullptr;
    const std::vector<FmAlgorithm>* algorithms;
    // The block's routing and whether an operator follows the pitch, from beginRender on.
    const FmAlgorithm* algorithm = nullptr;
    bool sharedPitch = false;
    // Whether the block's pitch holds one value, and the pitch in Hz that then fills the shared
    // block: notes mostly hold their pitch, and each new one costs an exponential.
    bool sharedPitchHeld = false;
    uint32_t heldPitchBits = 0;
    float heldPitchHz = 0.0f;
    size_t heldPitchFrames = 0; // leading samples of the shared block holding heldPitchHz
    std::array<std::unique_ptr<FmOperator>, FmAlgorithm::operatorCount> operators;
    std::array<std::unique_ptr<float[]>, FmAlgorithm::operatorCount> outputs;
    std::unique_ptr<float[]> modulationBlock;
    std::unique_ptr<float[]> pitchFrequencyBlock;
};
