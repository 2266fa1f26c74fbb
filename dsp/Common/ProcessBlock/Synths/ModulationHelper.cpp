#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"

#include <cstdint>
#include <cstring>

namespace
{
// Constantly zero for the whole block: nothing to add.
bool isSilent(const float* block, size_t frames, bool held)
{
    // The first sample decides most blocks without a pass over the rest.
    if (block[0] != 0.0f || held)
        return block[0] == 0.0f;
    float value = 0.0f;
    return SignalProcessing::steady(block, &value, frames);
}

// Every sample holds the same bits. The domain conversions work sample by sample, so a block that
// rests is converted through its first sample alone and refilled, with the same result.
size_t distinctFrames(const float* block, size_t frames)
{
    // A moving block mostly shows it at once; a resting one is looked through in one wide pass.
    if (frames > 1 && std::memcmp(block, block + 1, sizeof(float)) != 0)
        return frames;
    return KrelixDSP::isConstantBlock(block, frames) ? 1 : frames;
}

void spreadFirst(float* block, size_t converted, size_t frames)
{
    if (converted < frames)
        SignalProcessing::fill(block, block[0], frames);
}

void toHz(float* block, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        block[i] = KrelixDSP::frequencyFromPitch(block[i]);
}

void toSemitones(float* block, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        block[i] = KrelixDSP::pitchFromFrequency(block[i]);
}
// The modulation into a block in place, through the destination's domain, curve or list and back,
// then clipped to its range.
void modulateInPlace(const ModulationTarget& d, float* block, size_t frames, const float* source, const float* amount,
                     float* scratch, bool centred, float depth)
{
    const bool curved = d.inverseValueCurve != nullptr;
    const size_t into = d.pitchDomain || d.hzDomain || curved ? distinctFrames(block, frames) : frames;
    if (d.pitchDomain)
        toHz(block, into);
    else if (d.hzDomain)
        toSemitones(block, into);
    if (curved)
    {
        d.inverseValueCurve(d.minimum, d.maximum, block, into);
        // Curved destinations move 1 % of their normalised range per unit of source x amount.
        depth = 0.01f;
    }
    spreadFirst(block, into, frames);
    const bool listed = d.listIndex && d.parameter != nullptr && d.parameter->isList();
    if (listed)
    {
        // A search through the list per sample: a block that rests searches once.
        const size_t indexed = distinctFrames(block, frames);
        d.parameter->valueToIndex(block, indexed);
        spreadFirst(block, indexed, frames);
    }

    if (centred)
    {
        SignalProcessing::add_s(source, -0.5f, scratch, frames);
        SignalProcessing::mul_s(scratch, 2.0f * depth, scratch, frames);
    }
    else
    {
        SignalProcessing::mul_s(source, depth, scratch, frames);
    }
    SignalProcessing::mul_add(scratch, amount, block, block, frames);

    const size_t back =
        d.pitchDomain || d.hzDomain || d.forwardValueCurve != nullptr ? distinctFrames(block, frames) : frames;
    if (d.forwardValueCurve != nullptr)
        d.forwardValueCurve(d.minimum, d.maximum, block, back);
    if (d.pitchDomain)
        toSemitones(block, back);
    else if (d.hzDomain)
        toHz(block, back);
    spreadFirst(block, back, frames);
    if (d.listIndex)
    {
        SignalProcessing::roundToInt(block, block, frames);
        if (listed)
            d.parameter->indexToValue(block, frames);
    }

    SignalProcessing::clip(block, d.minimum, d.maximum, block, frames);
}
} // namespace

void ModulationDestinationGroup::add(const std::string& name, float depthScale, float maximum)
{
    ModulationDestination d;
    d.active = true;
    d.name = name;
    d.depthScale = depthScale;
    d.maximum = maximum;
    destinations.push_back(d);
}

void ModulationDestinationGroup::addSym(const std::string& name, float minimum, float maximum)
{
    ModulationDestination d;
    d.active = true;
    d.name = name;
    d.depthScale = 0.01f;
    d.symmetric = true;
    d.minimum = minimum;
    d.maximum = maximum;
    destinations.push_back(d);
}

bool ModulationHelper::processDestinations(ModulationNode node, size_t frames, const float* source, float* scratch,
                                           const ModulationDestinationGroup& group, bool unipolarSource, float depth,
                                           bool sourceHeld)
{
    // The index comes from a parameter value: one outside the group routes nowhere.
    if (frames == 0 || node.destinationIndex < 0 || (size_t) node.destinationIndex >= group.size())
        return false;
    return processTarget(group[(size_t) node.destinationIndex], node, frames, source, scratch, unipolarSource, depth,
                         sourceHeld);
}

bool ModulationHelper::processTarget(const ModulationTarget& d, const ModulationNode& node, size_t frames,
                                     const float* source, float* scratch, bool unipolarSource, float depth,
                                     bool sourceHeld)
{
    if (frames == 0)
        return false;
    if (d.directBuffer == nullptr && (d.bufferList == nullptr || d.parameter == nullptr))
        return false;

    // Silence first: a copy taken for nothing would read as moving where its ramp rests.
    if (isSilent(node.amount, frames, node.amountHeld))
        return false;
    // A centred unipolar source is not silent at 0.
    const bool centred = unipolarSource && d.symmetric;
    if (!centred && isSilent(source, frames, sourceHeld))
        return false;

    depth *= d.depthScale;

    // The block a slot writes, and where its samples lie now: a destination's own buffer, or a
    // parameter's copy read straight from its ramp when stale (null when there is none).
    auto blockToUpdate = [&d](const float*& in) -> float* {
        if (d.directBuffer != nullptr)
        {
            in = d.directBuffer;
            return d.directBuffer;
        }
        return d.bufferList->getBufferToUpdate(d.voice, (size_t) d.parameter->id, in);
    };
    // A destination modulated as it is, without a domain or list of its own, takes the whole
    // modulation in one pass, read from where its samples lie (a parameter's copy is not filled
    // from its ramp first) and written into its block.
    const bool plain = !d.pitchDomain && !d.hzDomain && d.inverseValueCurve == nullptr
                       && d.forwardValueCurve == nullptr && !d.listIndex;
    if (plain)
    {
        const float* in = nullptr;
        float* const out = blockToUpdate(in);
        if (out == nullptr)
            return false;
        if (centred)
            SignalProcessing::modulateCentredClip(source, -0.5f, 2.0f * depth, node.amount, in, d.minimum,
                                                  d.maximum, out, frames);
        else
            SignalProcessing::modulateClip(source, depth, node.amount, in, d.minimum, d.maximum, out, frames);
        return true;
    }

    // Source, amount and block each resting on one value give one value throughout: the chain
    // runs on the first sample alone, then fills the block, with the bits of every sample.
    if (sourceHeld && node.amountHeld)
    {
        const float* in = nullptr;
        float* const out = blockToUpdate(in);
        if (out == nullptr)
            return false;
        if (distinctFrames(in, frames) == 1)
        {
            float value = in[0];
            float scratchValue = 0.0f;
            modulateInPlace(d, &value, 1, source, node.amount, &scratchValue, centred, depth);
            SignalProcessing::fill(out, value, frames);
            return true;
        }
        if (in != out)
            SignalProcessing::copy(in, out, frames);
        modulateInPlace(d, out, frames, source, node.amount, scratch, centred, depth);
        return true;
    }

    float* block = d.directBuffer;
    if (block == nullptr)
    {
        block = d.bufferList->getBuffer(d.voice, (size_t) d.parameter->id);
        if (block == nullptr)
            return false;
    }
    modulateInPlace(d, block, frames, source, node.amount, scratch, centred, depth);
    return true;
}
