/*
 * Tests how the instrument processor mirrors incoming MIDI to its delegate. RecordingDelegate logs
 * note and wheel calls as text, and AxisProcessor appends the decoded x and y axis values to the
 * same log, so one vector shows their order. `mirror` clears the log, renders one block with every
 * message at sample 10 and returns what was logged. Further tests cover a missing delegate, panic,
 * clearing the delegate while another thread renders, and a mono output.
 */
#include "ui/Processors/InstrumentProcessor.h"

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Writes down every call in order, as "on 60", "pitch 0.500031", "x -1".
class RecordingDelegate : public InstrumentProcessorDelegate
{
public:
    // std::to_string prints floats with six decimals, which is why expected strings read
    // "0.000000" and "1.000000".
    void noteOnMIDI(int note, bool alternative) override { add("on " + std::to_string(note), alternative); }
    void noteOffMIDI(int note, bool alternative) override { add("off " + std::to_string(note), alternative); }
    void pitchWheelMIDI(float position) override { add("pitch " + std::to_string(position), false); }
    void modWheelMIDI(float position) override { add("mod " + std::to_string(position), false); }

    std::vector<std::string> calls;
    // Counts calls made with the alternative flag set; the host-note test expects none.
    int alternativeFlags = 0;

private:
    void add(std::string call, bool alternative)
    {
        calls.push_back(std::move(call));
        alternativeFlags += alternative ? 1 : 0;
    }
};

// Counts calls that arrive after the test has stopped expecting any.
class GuardedDelegate : public InstrumentProcessorDelegate
{
public:
    void noteOnMIDI(int, bool) override { count(); }
    void noteOffMIDI(int, bool) override { count(); }
    void pitchWheelMIDI(float) override { count(); }
    void modWheelMIDI(float) override { count(); }

    // The test thread lowers expected only after setDelegate(nullptr) has returned, so any call
    // seen while it is false counts as late.
    std::atomic<bool> expected { true };
    // Both counters are atomic because the audio thread increments them while the test thread
    // reads them.
    std::atomic<int> calls { 0 };
    std::atomic<int> lateCalls { 0 };

private:
    void count()
    {
        ++calls;
        if (!expected.load())
            ++lateCalls;
    }
};

// Also writes down the two performance axes, which the processor decodes for itself.
class AxisProcessor : public TestProcessor
{
public:
    // Builds the processor on a test instrument kernel; the log is held by reference and must
    // outlive the processor.
    AxisProcessor(RecordingDelegate& log, TestProcessor::BusesProperties buses, PresetManager* library)
        : TestProcessor(new TestInstrumentKernel(), "krlxsprax", library, buses), calls(log)
    {
    }
    // Axis calls go into the delegate's own vector, so their order relative to note and wheel
    // calls is kept.
    void xAxisValueChanged(float value) override { calls.calls.push_back("x " + std::to_string(value)); }
    void yAxisValueChanged(float value) override { calls.calls.push_back("y " + std::to_string(value)); }

private:
    RecordingDelegate& calls;
};

class InstrumentProcessorTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        auto* library = new PresetManager("sprxs", PresetManager::PresetsBinData {}, {}, new PresetParser());
        // The processor gets a stereo output and the preset manager built above.
        processor = std::make_unique<AxisProcessor>(log, TestProcessor::stereoOutput(), library);
        // Prepared once here; tests that change the layout prepare again.
        processor->prepareToPlay(48000.0, 256);
    }

    // Every message lands at sample 10 of one 64-frame block; the log is cleared first, so only
    // this block's calls are returned.
    std::vector<std::string> mirror(const std::vector<juce::MidiMessage>& messages)
    {
        log.calls.clear();
        std::vector<std::pair<juce::MidiMessage, int>> events;
        for (const juce::MidiMessage& m : messages)
            events.push_back({ m, 10 });
        render(*processor, 64, events);
        return log.calls;
    }

    // Declared before processor, so it is destroyed after the processor that refers to it.
    RecordingDelegate log;
    std::unique_ptr<AxisProcessor> processor;
};
} // namespace

TEST_F(InstrumentProcessorTest, HostNotesAndWheelsAreMirroredToTheDelegate)
{
    using M = juce::MidiMessage;
    struct Case
    {
        const char* name;
        std::vector<M> messages;
        std::vector<std::string> calls;
    };
    // Pitch maps 0 to 16383 onto 0 to 1, so 8192 gives 8192/16383, about 0.500031; controllers 113
    // and 114 map 0 to -1 and 127 to 1; the modulation wheel maps 127 to 1.
    const std::vector<Case> cases {
        { "note-on on any channel", { M::noteOn(1, 60, (juce::uint8) 100), M::noteOn(9, 61, (juce::uint8) 1) },
          { "on 60", "on 61" } },
        { "note-off, and a note-on of velocity 0", { M::noteOff(1, 60), M::noteOn(4, 62, (juce::uint8) 0) },
          { "off 60", "off 62" } },
        { "pitch wheel on channel 1: 8192 is slightly above the middle",
          { M::pitchWheel(1, 8192), M::pitchWheel(1, 0), M::pitchWheel(1, 16383) },
          { "pitch " + std::to_string(8192.0f / 16383.0f), "pitch 0.000000", "pitch 1.000000" } },
        { "an MPE note's bend on channel 2 moves no wheel", { M::pitchWheel(2, 12000) }, {} },
        { "modulation wheel on channel 1 only", { M::controllerEvent(1, 1, 127), M::controllerEvent(3, 1, 64) },
          { "mod 1.000000" } },
        { "controllers 113 and 114 on any channel, -1 to 1",
          { M::controllerEvent(5, 113, 127), M::controllerEvent(1, 113, 0), M::controllerEvent(2, 114, 127) },
          { "x 1.000000", "x -1.000000", "y 1.000000" } },
        { "data bytes of 128 or more make no note or wheel a keyboard could show",
          { M(0x90, 0xc8, 0x64), M(0xe0, 0x00, 0x80), M(0xb0, 0x01, 0xff) },
          {} },
        { "pressure, other controllers and system messages are not mirrored",
          { M::channelPressureChange(1, 90), M::controllerEvent(1, 74, 3), M::aftertouchChange(1, 60, 5),
            M::programChange(1, 4), M::midiClock() },
          {} },
    };

    // One delegate serves every case; mirror clears the log between them.
    processor->setDelegate(&log);
    for (const Case& c : cases)
        EXPECT_EQ(mirror(c.messages), c.calls) << c.name;
    EXPECT_EQ(log.alternativeFlags, 0);
}

TEST_F(InstrumentProcessorTest, WithoutADelegateNothingIsMirroredNorTheAxesDecoded)
{
    // With no delegate, nothing is logged, not even the axis calls that AxisProcessor would log
    // itself.
    EXPECT_TRUE(mirror({ juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), juce::MidiMessage::controllerEvent(1, 113, 0),
                         juce::MidiMessage::pitchWheel(1, 0) })
                    .empty());

    processor->setDelegate(&log);
    EXPECT_EQ(processor->getDelegate(), &log);
    processor->setDelegate(nullptr);
    EXPECT_TRUE(mirror({ juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) }).empty());
    // The kernel hears the notes either way.
    EXPECT_EQ(processor->kernel().events.size(), 4u);
}

TEST_F(InstrumentProcessorTest, PanicEndsEveryKeyOfTheDelegateInRisingOrder)
{
    processor->setDelegate(&log);
    // Panic reaches the kernel once and sends the delegate a note-off for each of the 128 keys,
    // from 0 upward.
    processor->midiPanic();
    EXPECT_EQ(processor->kernel().panics, 1);
    ASSERT_EQ(log.calls.size(), 128u);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(log.calls[(size_t) note], "off " + std::to_string(note));
}

TEST_F(InstrumentProcessorTest, OnceTheDelegateIsClearedNoCallReachesIt)
{
    GuardedDelegate delegate;
    std::atomic<bool> running { true };
    // Each block holds eight note-ons, alternating between velocity 90 and velocity 0, so every
    // block calls the delegate.
    std::thread audio([&] {
        juce::AudioBuffer<float> block(2, 32);
        juce::MidiBuffer events;
        for (int i = 0; running.load(); ++i)
        {
            events.clear();
            for (int k = 0; k < 8; ++k)
                events.addEvent(juce::MidiMessage::noteOn(1, 40 + k, (juce::uint8) (i % 2 == 0 ? 90 : 0)), k * 4);
            processor->processBlock(block, events);
        }
    });

    // Until the audio thread has called the delegate often enough to have met a clear midway.
    for (int round = 0; round < 100000 && (round < 200 || delegate.calls.load() < 2000); ++round)
    {
        // expected is raised before the delegate is set and lowered only after it is cleared, so a
        // call that starts before the clear is never miscounted.
        delegate.expected.store(true);
        processor->setDelegate(&delegate);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        processor->setDelegate(nullptr);
        delegate.expected.store(false);
        std::this_thread::yield();
    }
    running.store(false);
    audio.join();
    // Shows that the delegate was reached at all, so the zero late calls mean something.
    EXPECT_GT(delegate.calls.load(), 0);
    EXPECT_EQ(delegate.lateCalls.load(), 0);
}

TEST_F(InstrumentProcessorTest, AMonoOutputHandsTheKernelOneChannel)
{
    // Changes to a mono layout and prepares again so the kernel learns the single channel, then
    // checks that note 69 sounds in it.
    ASSERT_TRUE(processor->setBusesLayout({ {}, { juce::AudioChannelSet::mono() } }));
    processor->prepareToPlay(48000.0, 256);
    render(*processor, 128, { { juce::MidiMessage::noteOn(1, 69, (juce::uint8) 100), 0 } });
    ASSERT_EQ(buffer.getNumChannels(), 1);
    EXPECT_GT(buffer.getMagnitude(0, 0, 128), 0.05f);
}
