#include "instrument/dsp/FmGenerator.h"

#include <cstring>

#include "dsp/Common/Assert.h"
#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "instrument/dsp/FmParameterIds.h"

using SP = SignalProcessing;

namespace
{
const float silence[SP::maxFrames] = {};
// The operator's other ids lie at fixed distances from these.
constexpr int32_t ampAttackIds[FmAlgorithm::operatorCount] = { Operator1AmpAttack, Operator2AmpAttack,
                                                               Operator3AmpAttack, Operator4AmpAttack };
} // namespace

size_t FmGenerator::operatorParameterId(size_t op, OperatorParameter parameter) noexcept
{
    return (size_t) (ampAttackIds[op] + parameter);
}

FmGenerator::FmGenerator()
    : algorithms(&FmAlgorithm::table()),
      modulationBlock(new float[SP::maxFrames]()),
      pitchFrequencyBlock(new float[SP::maxFrames]())
{
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
    {
        operators[op] = std::make_unique<FmOperator>();
        outputs[op].reset(new float[SP::maxFrames]());
    }
}

FmGenerator::~FmGenerator() = default;

void FmGenerator::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    for (auto& op : operators)
        op->init(numChannels, newSampleRate);
}

void FmGenerator::clear()
{
    for (auto& op : operators)
        op->clear();
    algorithm = nullptr;
}

const FmAlgorithm& FmGenerator::routing() noexcept { return algorithm != nullptr ? *algorithm : currentAlgorithm(); }

void FmGenerator::setBuffers(size_t voiceIndex, ParameterBufferList* bufferList) noexcept
{
    voice = voiceIndex;
    buffers = bufferList;
}

void FmGenerator::setAlgorithms(const std::vector<FmAlgorithm>* table) noexcept
{
    SPRAX_REQUIRE(table != nullptr && !table->empty(), "An FM generator needs a table of algorithms.");
    algorithms = table;
}

const float* FmGenerator::block(size_t id) noexcept
{
    const float* b = buffers != nullptr ? buffers->getReadBuffer(voice, id) : nullptr;
    return b != nullptr ? b : silence;
}

ParameterInput FmGenerator::input(size_t id) noexcept
{
    const ParameterInput in = buffers != nullptr ? buffers->getReadInput(voice, id) : ParameterInput {};
    return in.useBuffer ? in : ParameterInput::fromHeldBuffer(silence);
}

const FmAlgorithm& FmGenerator::currentAlgorithm() noexcept
{
    float selection = 0.0f;
    if (buffers == nullptr || !buffers->getFirstValue(voice, FmParameterId::Algorithm, selection))
        return (*algorithms)[0];
    // The value is a parameter block, which modulation may push anywhere: keep it in the table.
    return (*algorithms)[FmAlgorithm::indexFor(selection, algorithms->size())];
}

void FmGenerator::render(float* out, unsigned long frames)
{
    FmOperator::FeedbackLane lane = beginRender(frames);
    FmOperator::renderFeedback(&lane, 1, frames);
    finishRender(lane, out, frames);
}

FmOperatorParameters FmGenerator::operatorParameters(size_t op, const float* modulation) noexcept
{
    FmOperatorParameters p;
    p.pitch = pitch != nullptr ? pitch : silence;
    p.pitchHeld = sharedPitchHeld;
    auto take = [this](size_t id, const float*& block, bool& held) {
        const ParameterInput in = input(id);
        block = in.buffer;
        held = in.held;
    };
    if (operators[op]->fixed)
    {
        take(operatorParameterId(op, FixedFrequency), p.fixedFrequency, p.fixedFrequencyHeld);
        take(operatorParameterId(op, Multiplier), p.multiplier, p.multiplierHeld);
    }
    else
    {
        take(operatorParameterId(op, Coarse), p.coarse, p.coarseHeld);
        take(operatorParameterId(op, Fine), p.fine, p.fineHeld);
    }
    take(operatorParameterId(op, Volume), p.volume, p.volumeHeld);
    p.modulation = modulation;
    if (op == algorithm->feedbackOperator)
        take(FmParameterId::Feedback, p.feedback, p.feedbackHeld);
    p.pitchFrequency = sharedPitch ? pitchFrequencyBlock.get() : nullptr;
    return p;
}

FmOperator::FeedbackLane FmGenerator::beginRender(unsigned long frames)
{
    // Read once: a change of "Algorithm" takes effect at the next part that takes control values.
    if (controlRefresh || algorithm == nullptr)
        algorithm = &currentAlgorithm();

    // The operators that follow the note share one pitch-to-frequency block: one exponential per
    // sample for the voice, or one for the block while the pitch is held.
    sharedPitch = false;
    for (const auto& op : operators)
        sharedPitch = sharedPitch || !op->fixed;
    const float* pitchBlock = pitch != nullptr ? pitch : silence;
    sharedPitchHeld = KrelixDSP::isConstantBlock(pitchBlock, frames);
    if (sharedPitch && !sharedPitchHeld)
    {
        FmVoice::movingPitchFrequency(pitchBlock, pitchFrequencyBlock.get(), frames);
        heldPitchFrames = 0;
    }
    else if (sharedPitch)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, pitchBlock, sizeof bits);
        if (heldPitchFrames == 0 || bits != heldPitchBits)
        {
            heldPitchHz = FmVoice::heldPitchFrequency(pitchBlock[0]);
            heldPitchBits = bits;
            heldPitchFrames = 0;
        }
        KrelixDSP::fillHeld(pitchFrequencyBlock.get(), heldPitchFrames, heldPitchHz, frames);
    }

    // The feedback operator has no modulator of its own, so its loop can run before the others.
    const size_t op = algorithm->feedbackOperator;
    return operators[op]->prepareFeedback(outputs[op].get(), frames, 0, operatorParameters(op, nullptr));
}

void FmGenerator::finishRender(const FmOperator::FeedbackLane& lane, float* out, unsigned long frames)
{
    operators[algorithm->feedbackOperator]->finishFeedback(lane, 0);

    // Highest operator first: every modulator has a higher index than what it modulates, so its
    // output for this block is ready when it is needed, and a modulator shared by several
    // operators is rendered once.
    for (size_t op = FmAlgorithm::operatorCount; op-- > 0;)
    {
        if (op == algorithm->feedbackOperator)
            continue;
        const FmAlgorithm::OperatorList& modulators = algorithm->modulatorsOf(op);
        const float* modulation = nullptr;
        if (!modulators.empty())
        {
            if (modulators.size() == 1)
            {
                modulation = outputs[modulators[0]].get();
            }
            else
            {
                float* sum = modulationBlock.get();
                SP::add(outputs[modulators[0]].get(), outputs[modulators[1]].get(), sum, frames);
                for (size_t m = 2; m < modulators.size(); ++m)
                    SP::add(sum, outputs[modulators[m]].get(), sum, frames);
                modulation = sum;
            }
        }
        operators[op]->process(outputs[op].get(), frames, 0, operatorParameters(op, modulation));
    }

    // The carriers' plain sum: algorithm 10 adds all four at full level.
    const FmAlgorithm::OperatorList& carriers = algorithm->carriers;
    SP::copy(outputs[carriers[0]].get(), out, frames);
    for (size_t c = 1; c < carriers.size(); ++c)
        SP::add(out, outputs[carriers[c]].get(), out, frames);
}
