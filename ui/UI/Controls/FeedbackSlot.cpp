/*
 * Resolves a parameter's display values to the plug-in's kernel once, then forwards each read to
 * the kernel's accessors. An empty slot answers every read with 0 or false, so callers may read
 * without checking exists first.
 */
#include "ui/UI/Controls/FeedbackSlot.h"

#include "dsp/Common/DSPKernel.h"
#include "ui/Processors/PluginProcessor.h"

DSPKernel* FeedbackSlot::findKernel(juce::AudioProcessorValueTreeState& tree, int32_t id)
{
    auto* processor = dynamic_cast<PluginProcessor*>(&tree.processor);
    DSPKernel* kernel = processor != nullptr ? processor->getKernel() : nullptr;
    // A kernel that keeps no display values for id counts as none, so the slot comes out empty.
    return kernel != nullptr && kernel->getFeedbackValueCount(id) > 0 ? kernel : nullptr;
}

FeedbackSlot FeedbackSlot::find(juce::AudioProcessorValueTreeState& tree, int32_t id)
{
    DSPKernel* kernel = findKernel(tree, id);
    return kernel != nullptr ? FeedbackSlot(kernel, id) : FeedbackSlot();
}

size_t FeedbackSlot::size() const noexcept
{
    return kernel != nullptr ? kernel->getFeedbackValueCount(id) : 0;
}

float FeedbackSlot::value(size_t index) const noexcept
{
    return kernel != nullptr ? kernel->getFeedbackValue(id, index) : 0.0f;
}

float FeedbackSlot::takeTrigger(size_t index) const noexcept
{
    return kernel != nullptr ? kernel->takeFeedbackTrigger(id, index) : 0.0f;
}

bool FeedbackSlot::isModulated() const noexcept
{
    return kernel != nullptr && kernel->isModulated(id);
}
