/*
 * Runs the instrument kernel once per slice of a sub-block and mirrors the host's incoming MIDI to
 * an optional on-screen delegate. For each slice, process points the kernel at the host's output
 * channels and renders the frames it is given. handleMidiMessages lets the base hand events to the
 * kernel first, then replays the same events to the delegate. Every delegate call goes through
 * withDelegate, whose in-use mark lets setDelegate wait out a pass already running.
 */
#include "ui/Processors/InstrumentProcessor.h"

#include "dsp/Instrument/BufferList.h"
#include "dsp/Instrument/InstrumentDSPKernel.h"

#include <algorithm>
#include <thread>

InstrumentProcessor::InstrumentProcessor(InstrumentDSPKernel* kernel, std::string productText,
                                         PresetManager* presetManager,
                                         const juce::AudioProcessor::BusesProperties& buses)
    : PluginProcessor(kernel, std::move(productText), presetManager, buses),
      instrumentKernel(kernel),
      outputChannels(std::make_unique<BufferList>())
{
}

InstrumentProcessor::~InstrumentProcessor() = default;

bool InstrumentProcessor::supportsMPE() const { return true; }

bool InstrumentProcessor::hasKeyboard() { return true; }

void InstrumentProcessor::xAxisValueChanged(float) {}

void InstrumentProcessor::yAxisValueChanged(float) {}

void InstrumentProcessor::process(juce::AudioBuffer<float>& buffer, unsigned long frames, unsigned long offset)
{
    juce::AudioBuffer<float> output = getBusBuffer(buffer, false, 0);
    // The count is capped by both the processor's total outputs and the bus buffer's channels, so
    // a mono layout fills entry 0 only.
    const int channels = std::min(getTotalNumOutputChannels(), output.getNumChannels());
    // Entries past the layout's channels stay null, so a kernel never writes through a pointer
    // left from an earlier, wider layout.
    for (int c = 0; c < (int) BufferList::capacity; ++c)
        outputChannels->channels[c] = c < channels ? output.getWritePointer(c) : nullptr;
    instrumentKernel->setBuffers(outputChannels.get());
    // The offset is passed on so the kernel starts writing at that frame of the host buffer rather
    // than at frame 0.
    instrumentKernel->process((size_t) frames, (size_t) offset, 0);
}

void InstrumentProcessor::handleMidiMessages(const MidiEventBlock& messages)
{
    PluginProcessor::handleMidiMessages(messages);
    // An empty sub-block raises no mark and makes no delegate pass.
    if (messages.firstEvent == messages.endEvent)
        return;
    withDelegate([&](InstrumentProcessorDelegate& target) {
        for (auto event = messages.firstEvent; event != messages.endEvent; ++event)
            mirrorMessage(target, *event);
    });
}

void InstrumentProcessor::mirrorMessage(InstrumentProcessorDelegate& target, const juce::MidiMessageMetadata& message)
{
    // Shorter messages, such as program change or channel pressure, are never mirrored.
    if (message.numBytes < 3)
        return;
    const juce::uint8* bytes = message.data;
    // Channel messages only, with both data bytes below 128: the numbers handed on are note
    // numbers and wheel positions a keyboard can show.
    if (bytes[0] < 0x80 || bytes[0] >= 0xf0 || bytes[1] >= 0x80 || bytes[2] >= 0x80)
        return;
    const int kind = bytes[0] & 0xf0;
    const bool firstChannel = (bytes[0] & 0x0f) == 0;

    switch (kind)
    {
        case 0x90:
            // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
            if (bytes[2] > 0)
                target.noteOnMIDI(bytes[1], false);
            else
                target.noteOffMIDI(bytes[1], false);
            break;
        case 0x80: target.noteOffMIDI(bytes[1], false); break;
        case 0xe0:
            if (firstChannel)
                target.pitchWheelMIDI((float) (bytes[1] | (bytes[2] << 7)) / 16383.0f);
            break;
        case 0xb0:
            if (bytes[1] == 1 && firstChannel)
                target.modWheelMIDI((float) bytes[2] / 127.0f);
            else if (bytes[1] == 113)
                xAxisValueChanged((float) bytes[2] / 127.0f * 2.0f - 1.0f);
            else if (bytes[1] == 114)
                yAxisValueChanged((float) bytes[2] / 127.0f * 2.0f - 1.0f);
            break;
        default: break;
    }
}

void InstrumentProcessor::midiPanic()
{
    PluginProcessor::midiPanic();
    withDelegate([](InstrumentProcessorDelegate& target) {
        // Every note number gets a note-off, so the keyboard shows no key held, whatever it showed
        // before.
        for (int note = 0; note < 128; ++note)
            target.noteOffMIDI(note, false);
    });
}

template <typename Mirror>
void InstrumentProcessor::withDelegate(Mirror&& mirror)
{
    // Sequentially consistent on both sides: either this pass sees a cleared delegate, or
    // setDelegate sees the mark and waits for the pass to end.
    delegateInUse.store(true);
    if (InstrumentProcessorDelegate* target = delegate.load())
        mirror(*target);
    delegateInUse.store(false);
}

void InstrumentProcessor::setDelegate(InstrumentProcessorDelegate* newDelegate)
{
    // The pointer is stored before the mark is read, so a pass that loaded the old delegate still
    // shows its mark, and this loop waits for that pass to end.
    delegate.store(newDelegate);
    while (delegateInUse.load())
        std::this_thread::yield();
}
