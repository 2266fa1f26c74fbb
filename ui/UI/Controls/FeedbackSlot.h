#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>

class DSPKernel;

// A parameter's display values in the kernel (meter levels, modulated values, activity
// triggers), held as the kernel and the id and read through the kernel's accessors: the audio
// thread writes them as relaxed atomics, so a read on the editor's timer may be a block old but is
// never torn. The editor writes none of them but the triggers it consumes.
class FeedbackSlot
{
public:
    FeedbackSlot() = default;

    // The kernel behind the tree's processor, when the processor is the plug-in's and the kernel
    // keeps display values for id; null otherwise (a test's processor, a parameter without any).
    static DSPKernel* findKernel(juce::AudioProcessorValueTreeState& tree, int32_t id);
    // An empty slot where findKernel finds no kernel.
    static FeedbackSlot find(juce::AudioProcessorValueTreeState& tree, int32_t id);

    bool exists() const noexcept { return kernel != nullptr; }
    size_t size() const noexcept;
    // 0 for an empty slot or an index beyond it.
    float value(size_t index = 0) const noexcept;
    bool isModulated() const noexcept;
    // An activity trigger: the value, and a positive one is consumed (0 is left in its place), so
    // a repeated trigger of the same value is seen again. 0 for an empty slot or an index beyond it.
    float takeTrigger(size_t index = 0) const noexcept;

private:
    FeedbackSlot(DSPKernel* kernel, int32_t id) : kernel(kernel), id(id) {}

    DSPKernel* kernel = nullptr; // not owned; the processor's kernel outlives every editor
    int32_t id = -1;
};
