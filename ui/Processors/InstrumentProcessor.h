#pragma once

#include "ui/Processors/InstrumentProcessorDelegate.h"
#include "ui/Processors/PluginProcessor.h"

#include <atomic>
#include <memory>
#include <string>

class InstrumentDSPKernel;
struct BufferList;

// The processor of an instrument: hands the kernel the output channels of each sub-block and
// runs it, and mirrors the host's notes, pitch wheel and modulation wheel to a delegate (the
// editor's keyboard and wheels) so that they move with what the host plays.
//
// Threads: the delegate is called on the audio thread and set or cleared on the message thread.
// The audio thread marks each pass over the delegate and never waits; setDelegate waits for a
// pass in progress, so once it returns the previous delegate is called no more.
class InstrumentProcessor : public PluginProcessor
{
public:
    // Takes ownership of the kernel and the preset library.
    InstrumentProcessor(InstrumentDSPKernel* kernel, std::string productText, PresetManager* presetManager,
                        const juce::AudioProcessor::BusesProperties& buses);
    ~InstrumentProcessor() override;

    bool supportsMPE() const override;
    bool hasKeyboard() override;
    void handleMidiMessages(const MidiEventBlock& messages) override;
    void process(juce::AudioBuffer<float>& buffer, unsigned long frames, unsigned long offset) override;
    void midiPanic() override;
    // Controllers 113 and 114 as values from -1 to 1, while a delegate is set; nothing here.
    virtual void xAxisValueChanged(float value);
    virtual void yAxisValueChanged(float value);

    // Message thread; null clears it.
    void setDelegate(InstrumentProcessorDelegate* newDelegate);
    InstrumentProcessorDelegate* getDelegate() const noexcept { return delegate.load(); }

private:
    // Calls mirror(delegate) when one is set, as one marked pass (see above).
    template <typename Mirror>
    void withDelegate(Mirror&& mirror);
    void mirrorMessage(InstrumentProcessorDelegate& target, const juce::MidiMessageMetadata& message);

    InstrumentDSPKernel* const instrumentKernel; // the kernel the base owns
    std::unique_ptr<BufferList> outputChannels;
    std::atomic<InstrumentProcessorDelegate*> delegate { nullptr };
    std::atomic<bool> delegateInUse { false };
};
