/*
 * Tests the plugin processor's audio path and host surface, with a recording test kernel. It
 * checks how host blocks are cut at MIDI events and split into kernel calls of at most 4096
 * frames, and the clamped positions and stream stamps each event gets. It also covers transport
 * copying, accepted bus layouts, identity answers, preparation and latency, and how parameter
 * changes, randomisation, undo and tree replacement reach the kernel. The fixture prepares at 48
 * kHz with a 512-frame block. render, from ProcessorTest, fills the fixture's buffer and midi and
 * runs one block.
 */
#include "ui/Processors/PluginProcessor.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Events = std::vector<std::pair<juce::MidiMessage, int>>;
using Call = TestInstrumentKernel::ProcessCall;

// Builds channel-1 note-ons; a velocity of 0 gives the note-on that acts as a note-off.
juce::MidiMessage noteOn(int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn(channel, note, (juce::uint8) velocity);
}
juce::MidiMessage noteOff(int note) { return juce::MidiMessage::noteOff(1, note); }
juce::MidiMessage controller(int number, int value) { return juce::MidiMessage::controllerEvent(1, number, value); }

// Prints the kernel's calls in failure messages, so a mismatch shows every cut.
std::string describe(const std::vector<Call>& calls)
{
    std::string text;
    for (const Call& c : calls)
        text += "(" + std::to_string(c.frames) + " at " + std::to_string(c.offset) + ", "
                + std::to_string(c.eventsBefore) + " events) ";
    return text;
}

// A play head that reports what a test gives it.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    // Hands back whatever the test stored; an empty Optional stands for a host that reports no
    // position.
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};

class PluginProcessorTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        processor = makeProcessor();
        processor->prepareToPlay(48000.0, 512);
    }

    std::unique_ptr<TestProcessor> processor;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Cutting host blocks

TEST_F(PluginProcessorTest, HostBlocksAreCutAtMidiEventsAndSplitIntoPiecesTheKernelCanTake)
{
    // Each case lists the kernel calls expected for one host block.
    struct Case
    {
        const char* name;
        int frames;
        Events events;
        // eventsBefore is cumulative: with events at 30, 100 and 150 in 256 frames, the calls are
        // 30 at 0, 70 at 30, 50 at 100 and 106 at 150, with 0, 1, 2 and 3 events handed over.
        std::vector<Call> calls; // frames, offset, events handed over before the call
    };
    // For 10000 frames with a note at 5000, each sub-block is split at 4096: 4096 at 0, 904 at
    // 4096, then 4096 at 5000 and 904 at 9096. A note at 900 in 256 frames is read at 255, giving
    // 255 at 0 and then 1 at 255.
    const std::vector<Case> cases {
        { "no MIDI", 256, {}, { { 256, 0, 0 } } },
        { "a note-on at the start does not cut", 256, { { noteOn(60), 0 } }, { { 256, 0, 1 } } },
        { "a note-on inside cuts", 256, { { noteOn(60), 64 } }, { { 64, 0, 0 }, { 192, 64, 1 } } },
        { "a note-off and a note-on at one position cut once", 256, { { noteOff(60), 100 }, { noteOn(62), 100 } },
          { { 100, 0, 0 }, { 156, 100, 2 } } },
        { "controllers cut like notes", 256,
          { { controller(1, 10), 30 }, { noteOn(60), 100 }, { controller(1, 20), 150 } },
          { { 30, 0, 0 }, { 70, 30, 1 }, { 50, 100, 2 }, { 106, 150, 3 } } },
        { "a note-on of velocity 0 cuts like a note-off", 256, { { noteOn(60, 0), 50 } }, { { 50, 0, 0 }, { 206, 50, 1 } } },
        // They end notes as note-offs do: at their own sample, not at the sub-block's start.
        { "all notes off and all sound off cut like note-offs", 256,
          { { controller(123, 0), 40 }, { controller(121, 0), 90 }, { controller(120, 0), 120 } },
          { { 40, 0, 0 }, { 50, 40, 1 }, { 30, 90, 2 }, { 136, 120, 3 } } },
        { "a position past the block is read as its last sample", 256, { { noteOn(60), 900 } },
          { { 255, 0, 0 }, { 1, 255, 1 } } },
        { "a negative position is read as the first sample", 256, { { noteOn(60), -40 } }, { { 256, 0, 1 } } },
        { "a long block without MIDI is split", 8192, {}, { { 4096, 0, 0 }, { 4096, 4096, 0 } } },
        { "each long sub-block is split, its MIDI before the first piece", 10000, { { noteOn(60), 5000 } },
          { { 4096, 0, 0 }, { 904, 4096, 0 }, { 4096, 5000, 1 }, { 904, 9096, 1 } } },
    };

    for (const Case& c : cases)
    {
        TestInstrumentKernel& kernel = processor->kernel();
        // Clearing the calls and events keeps each case's check to its own block.
        kernel.calls.clear();
        kernel.events.clear();
        render(*processor, c.frames, c.events);
        EXPECT_TRUE(kernel.calls == c.calls) << c.name << ": " << describe(kernel.calls);
        // The processor produces no MIDI, so the host's buffer comes back empty.
        EXPECT_TRUE(midi.isEmpty()) << c.name << ": the host gets no MIDI back";
        // No single call may exceed 4096 frames in any case.
        EXPECT_LE(kernel.maxFrames, 4096u) << c.name;
    }
}

// A note-off at 400 in a 256-frame block is handed over at 255; the status bytes show controller,
// note-on and note-off on channel 1.
TEST_F(PluginProcessorTest, TheKernelGetsEveryEventWithItsClampedPosition)
{
    TestInstrumentKernel& kernel = processor->kernel();
    render(*processor, 256, { { controller(74, 5), 10 }, { noteOn(60), 64 }, { noteOff(60), 400 } });

    ASSERT_EQ(kernel.events.size(), 3u);
    const std::vector<int64_t> positions { 10, 64, 255 };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(kernel.events[i].position, positions[i]);
    EXPECT_EQ(kernel.events[0].bytes[0], 0xb0);
    EXPECT_EQ(kernel.events[1].bytes[0], 0x90);
    EXPECT_EQ(kernel.events[2].bytes[0], 0x80);
}

// The kernel takes notes with one stamp for one chord: the stamp is the event's place in the
// stream, so notes at different samples never share one, however fast the blocks are rendered
// (an offline bounce renders many blocks within a tenth of a millisecond), and the time between
// two stamps is the time between the notes.
TEST_F(PluginProcessorTest, EachEventIsStampedWithItsSampleInTheStream)
{
    struct Block
    {
        int frames;
        Events events;
    };
    const std::vector<Block> blocks {
        { 256, { { noteOn(60), 0 }, { noteOn(64), 0 }, { noteOn(67), 0 } } }, // a chord
        { 256, { { noteOn(72), 0 } } },                                       // the same place, one block on
        { 100, { { noteOff(60), 99 } } },
        { 1, { { noteOn(61), 0 } } },                                         // the very next sample
        { 37, {} },
        { 512, { { controller(1, 3), 7 }, { noteOn(62), 300 }, { noteOff(62), 300 }, { noteOn(63), 301 } } },
        { 10000, { { noteOn(65), 5000 }, { noteOn(66), 9999 } } },            // split into calls of 4096
        { 64, { { noteOn(68), 900 } } },                                      // read at its last sample
    };
    // Stamps are block start plus offset: the note-off at 99 of the block starting at 512 is 611.
    // The block starting at 650 gives 657, 950, 950 and 951. The 10000-frame block starts at 1162,
    // giving 6162 and 11161. The last block starts at 11162, and its note at 900 is clamped to 63,
    // giving 11225.
    const std::vector<int64_t> expected { 0, 0, 0, 256, 611, 612, 657, 950, 950, 951, 6162, 11161, 11225 };

    TestInstrumentKernel& kernel = processor->kernel();
    for (const Block& block : blocks)
        render(*processor, block.frames, block.events);
    ASSERT_EQ(kernel.events.size(), expected.size());
    // Set to the size as a marker that no note-on has been seen yet.
    size_t lastNoteOn = expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(kernel.events[i].timestamp, expected[i]) << "event " << i;
        if (kernel.events[i].bytes[0] != 0x90)
            continue;
        // A note-on shares its stamp with the one before only where both sound at one sample.
        if (lastNoteOn < expected.size() && expected[i] != expected[lastNoteOn])
        {
            EXPECT_GT(kernel.events[i].timestamp, kernel.events[lastNoteOn].timestamp) << "event " << i;
        }
        lastNoteOn = i;
    }
}

// A host that stops and starts again (a bounce after playback) starts the stream again, so the
// bounce stamps its notes as the first pass did.
TEST_F(PluginProcessorTest, AHostRestartStartsTheStampsAgain)
{
    TestInstrumentKernel& kernel = processor->kernel();
    // Runs once with reset and once with prepareToPlay; after 300 rendered frames, a note at 48
    // must be stamped 48, not 348.
    for (const bool prepare : { false, true })
    {
        kernel.events.clear();
        render(*processor, 300);
        if (prepare)
            processor->prepareToPlay(48000.0, 512);
        else
            processor->reset();
        render(*processor, 64, { { noteOn(70), 48 } });
        ASSERT_EQ(kernel.events.size(), 1u);
        EXPECT_EQ(kernel.events[0].timestamp, 48) << (prepare ? "prepare" : "reset");
    }
}

// The note at 200 leaves samples 0 to 199 silent and reaches the kernel's amplitude from 200 on,
// in both channels.
TEST_F(PluginProcessorTest, ANoteIsHeardFromItsPositionOnInEveryChannel)
{
    render(*processor, 512, { { noteOn(69), 200 } });
    for (int c = 0; c < 2; ++c)
    {
        const float* samples = buffer.getReadPointer(c);
        EXPECT_EQ(peakOf(samples, 200), 0.0f) << c;
        EXPECT_NEAR(peakOf(samples + 200, 312), TestInstrumentKernel::amplitude, 0.01f) << c;
        EXPECT_TRUE(isCleanAudio(samples, 512));
    }
}

TEST_F(PluginProcessorTest, ProcessingAllocatesNothingAndRunsWithDenormalsFlushed)
{
    // 200 events alternate note-on and note-off every 50 samples, up to 9950.
    Events events;
    for (int i = 0; i < 200; ++i)
        events.push_back({ i % 2 == 0 ? noteOn(40 + i % 40) : noteOff(40 + (i - 1) % 40), i * 50 });
    events.push_back({ juce::MidiMessage::pitchWheel(2, 9000), 3000 });
    // Placed at 12000 in a 12000-frame block, so it is read at the last sample.
    events.push_back({ controller(64, 127), 12000 });
    // Larger than the 512 prepared for, so the first render below absorbs any one-time growth.
    buffer.setSize(2, 12000);
    // Reserves room so that refilling the MIDI buffer before each block does not allocate.
    midi.ensureSize(4096);
    render(*processor, 12000, events); // the first block may settle lazily built state

    for (int i = 0; i < 3; ++i)
    {
        midi.clear();
        for (const auto& [message, position] : events)
            midi.addEvent(message, position);
        // Counts allocations only during processBlock, on each of three identical blocks.
        AllocationCounter counter;
        processor->processBlock(buffer, midi);
        EXPECT_EQ(counter.count(), 0u);
    }
    // The kernel recorded whether denormals were flushed for each call it received.
    EXPECT_TRUE(processor->kernel().denormalsFlushedInEveryCall);
}

// ---------------------------------------------------------------------------------------------
// Host, buses and identity

TEST_F(PluginProcessorTest, TheHostTransportIsCopiedAsFarAsTheHostReportsIt)
{
    // The play head lives on the stack and is detached at the end of the test.
    FakePlayHead head;
    processor->setPlayHead(&head);
    MusicalContextStruct& context = processor->kernel().getMusicalContext();
    TransportStateStruct& transport = processor->kernel().getTransport();

    // Reports every field, so each can be checked to have been copied.
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm(93.5);
    info.setTimeSignature(juce::AudioPlayHead::TimeSignature { 7, 8 });
    info.setPpqPosition(12.25);
    info.setIsPlaying(true);
    info.setTimeInSamples(480000);
    info.setLoopPoints(juce::AudioPlayHead::LoopPoints { 4.0, 8.0 });
    head.position = info;
    render(*processor, 64);
    EXPECT_EQ(context.bpm, 93.5);
    EXPECT_EQ(context.numerator, 7.0);
    EXPECT_EQ(context.denominator, 8);
    EXPECT_EQ(transport.ppqPosition, 12.25);
    EXPECT_TRUE(transport.isPlaying);
    EXPECT_EQ(transport.timeInSamples, 480000.0);
    EXPECT_EQ(transport.loopStart, 4.0);
    EXPECT_EQ(transport.loopEnd, 8.0);

    // A position that reports nothing keeps every value but the playing state.
    head.position = juce::AudioPlayHead::PositionInfo();
    render(*processor, 64);
    EXPECT_EQ(context.bpm, 93.5);
    EXPECT_EQ(context.denominator, 8);
    EXPECT_EQ(transport.ppqPosition, 12.25);
    EXPECT_FALSE(transport.isPlaying);
    EXPECT_EQ(transport.loopEnd, 8.0);

    // No position, or no play head: nothing is written.
    transport.isPlaying = true;
    // An empty Optional: the host gave no position at all.
    head.position = {};
    render(*processor, 64);
    EXPECT_TRUE(transport.isPlaying);
    processor->setPlayHead(nullptr);
    render(*processor, 64);
    EXPECT_TRUE(transport.isPlaying);
}

TEST_F(PluginProcessorTest, OnlyAMonoOrStereoMainOutputIsAccepted)
{
    struct Case
    {
        const char* name;
        std::vector<juce::AudioChannelSet> outputs;
        bool accepted;
    };
    // Only stereo and mono main outputs are accepted; multichannel, disabled and absent outputs
    // are refused.
    const std::vector<Case> cases {
        { "stereo", { juce::AudioChannelSet::stereo() }, true },
        { "mono", { juce::AudioChannelSet::mono() }, true },
        { "5.1", { juce::AudioChannelSet::create5point1() }, false },
        { "quadraphonic", { juce::AudioChannelSet::quadraphonic() }, false },
        { "disabled output", { juce::AudioChannelSet::disabled() }, false },
        { "no output bus", {}, false },
    };
    for (const Case& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : c.outputs)
            layout.outputBuses.add(set);
        // Every layout gets a stereo input, and it does not change any answer, so only the outputs
        // are examined.
        layout.inputBuses.add(juce::AudioChannelSet::stereo()); // inputs are not examined
        EXPECT_EQ(processor->isBusesLayoutSupported(layout), c.accepted) << c.name;
    }
}

// There is one program at index 0, so setCurrentProgram(3) and changeProgramName are ignored. The
// editor size is -1 until it is known. The processor has no input bus and one stereo "Output" bus.
TEST_F(PluginProcessorTest, IdentityAnswers)
{
    EXPECT_EQ(processor->getName(), "KRELIX Sprax");
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_TRUE(processor->supportsMPE());
    EXPECT_TRUE(processor->hasKeyboard());
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    processor->setCurrentProgram(3);
    processor->changeProgramName(0, "Something");
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_EQ(processor->getProductText(), "krlxsprax");
    EXPECT_EQ(processor->getSelectedPage(), 0);
    EXPECT_FALSE(processor->isEditorSizeKnown());
    EXPECT_EQ(processor->getEditorWidth(), -1.0f);
    EXPECT_EQ(processor->getEditorHeight(), -1.0f);
    EXPECT_EQ(processor->getBusCount(true), 0);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

// The one program is named after the preset that plays, "DEFAULT" when none is loaded.
TEST_F(PluginProcessorTest, TheProgramIsNamedAfterTheLoadedPreset)
{
    PresetManager& library = *processor->getPresetManager();
    EXPECT_EQ(processor->getProgramName(0), "REROVEZ EVUVO");
    ASSERT_TRUE(library.setPreset("Glass Keys", true));
    EXPECT_EQ(processor->getProgramName(0), "GLASS KEYS");
    // Renaming does nothing; the name still follows the loaded preset.
    processor->changeProgramName(0, "Something");
    EXPECT_EQ(processor->getProgramName(0), "GLASS KEYS");

    ASSERT_TRUE(library.savePresetAs("My Lead", { "lead" }));
    ASSERT_TRUE(library.setPreset("My Lead", true));
    // Deleting the loaded user preset leaves none loaded, so the program name falls back to
    // "DEFAULT".
    ASSERT_TRUE(library.deletePreset(library.getLoadedPreset()));
    EXPECT_EQ(library.getLoadedPresetName(), "");
    EXPECT_EQ(processor->getProgramName(0), "DEFAULT");
}

TEST_F(PluginProcessorTest, PreparingInitialisesTheKernelWithTheOutputChannelsAndTheRate)
{
    TestInstrumentKernel& kernel = processor->kernel();
    // Preparing again, after SetUp already prepared, is why setups counts 2.
    processor->prepareToPlay(44100.0, 64);
    EXPECT_EQ(kernel.getChannelCount(), 2);
    EXPECT_EQ(kernel.getSampleRate(), 44100.0);
    EXPECT_EQ(kernel.getRampLength(), 881u);
    EXPECT_EQ(kernel.setups, 2);

    // The mono layout needs a new prepare before the kernel sees one channel, and a note must then
    // still sound in it.
    ASSERT_TRUE(processor->setBusesLayout({ {}, { juce::AudioChannelSet::mono() } }));
    processor->prepareToPlay(96000.0, 64);
    EXPECT_EQ(kernel.getChannelCount(), 1);
    render(*processor, 128, { { noteOn(69), 0 } });
    EXPECT_GT(peakOf(buffer.getReadPointer(0), 128), 0.05f);
}

TEST_F(PluginProcessorTest, TheKernelsLatencyIsReported)
{
    // The kernel's latency is read back after the next block and reported to the host.
    processor->kernel().latency = 32;
    render(*processor, 64);
    EXPECT_EQ(processor->getLatencySamples(), 32);
}

// ---------------------------------------------------------------------------------------------
// Parameters

TEST_F(PluginProcessorTest, AParameterChangeReachesTheKernelThroughItsHandOverAtTheNextBlock)
{
    TestInstrumentKernel& kernel = processor->kernel();
    // PolyMode's id in the kernel's own list, used to recognise its update.
    const int32_t polyMode = kernel.getParameters()->getParameter("PolyMode")->id;
    render(*processor, 64);
    // Cleared after a first block, so only the changes made below are counted.
    kernel.updates.clear();

    processor->set("PolyMode", 0.0f);
    processor->set("Volume", -30.0f);
    // Posted, not applied: the audio side has not been touched yet.
    EXPECT_TRUE(kernel.updates.empty());
    // The kernel still holds the old PolyMode value before the next block.
    EXPECT_EQ(kernel.getParameter(polyMode), 0.0f);
    EXPECT_NE(kernel.rampTargetOf("Volume"), processor->value("Volume"));

    render(*processor, 64);
    // Only PolyMode arrives as an update; Volume arrives through its ramp target instead.
    ASSERT_EQ(kernel.updates.size(), 1u);
    EXPECT_EQ(kernel.updates[0].id, polyMode);
    EXPECT_EQ(kernel.updates[0].value, 0.0f);
    EXPECT_EQ(kernel.rampTargetOf("Volume"), processor->value("Volume"));
    // Index 0 of the kernel's list is Volume, so the query reads back the new value.
    EXPECT_EQ(processor->getParameterValue(0), processor->value("Volume"));
}

TEST_F(PluginProcessorTest, ParametersSetFromTwoThreadsWhileAudioRunsEndAtTheirLastValues)
{
    TestInstrumentKernel& kernel = processor->kernel();
    std::atomic<bool> running { true };
    // Renders blocks continuously while two other threads automate parameters.
    std::thread audio([&] {
        juce::AudioBuffer<float> block(2, 128);
        juce::MidiBuffer events;
        while (running.load())
            processor->processBlock(block, events);
    });

    // Alternates between low and high 2000 times and always ends on high, so the last value
    // written is known.
    auto automate = [&](const char* name, float low, float high) {
        juce::RangedAudioParameter& p = processor->host(name);
        for (int i = 0; i < 2000; ++i)
            p.setValueNotifyingHost(p.convertTo0to1(i % 2 == 0 ? low : high));
        p.setValueNotifyingHost(p.convertTo0to1(high));
    };
    std::thread first([&] { automate("FilterResonance", -20.0f, 10.0f); });
    std::thread second([&] { automate("ChorusTime", 3.0f, 20.0f); });
    first.join();
    second.join();
    running.store(false);
    audio.join();

    // One more block after the audio thread has stopped hands over any value still waiting, so the
    // ramp targets must be the final 10 and 20.
    render(*processor, 64);
    EXPECT_EQ(kernel.rampTargetOf("FilterResonance"), 10.0f);
    EXPECT_EQ(kernel.rampTargetOf("ChorusTime"), 20.0f);
}

TEST_F(PluginProcessorTest, AnyParameterChangeMarksThePresetModified)
{
    PresetManager& library = *processor->getPresetManager();
    ASSERT_FALSE(library.isModified());
    // Even an unknown id marks the preset modified.
    processor->parameterChanged("NoSuchParameter", 1.0f);
    EXPECT_TRUE(library.isModified());

    // Resets the mark so the real parameter change can be seen setting it again.
    library.setModified(false);
    processor->set("Glide", 300.0f);
    EXPECT_TRUE(library.isModified());
}

TEST_F(PluginProcessorTest, ParameterQueriesByIdFollowTheKernelsList)
{
    processor->set("Volume", -12.0f);
    EXPECT_EQ(processor->getParameterValue(0), processor->value("Volume"));
    // Index 1 is the display-only Peak, which reads 0; indices outside the list also read 0.
    EXPECT_EQ(processor->getParameterValue(1), 0.0f) << "display-only Peak";
    EXPECT_EQ(processor->getParameterValue(500), 0.0f);
    EXPECT_EQ(processor->getParameterValue(-1), 0.0f);

    EXPECT_TRUE(processor->idMatchesParameter("Volume", 0));
    EXPECT_TRUE(processor->idMatchesParameter("Peak", 1));
    // Matching is case-sensitive and tied to the index; 183 falls outside the list.
    EXPECT_FALSE(processor->idMatchesParameter("volume", 0));
    EXPECT_FALSE(processor->idMatchesParameter("Volume", 1));
    EXPECT_FALSE(processor->idMatchesParameter("Volume", 183));
}

TEST_F(PluginProcessorTest, OneUndoRevertsAWholeRandomisation)
{
    TestInstrumentKernel& kernel = processor->kernel();
    // Undo and redo on an empty history leave everything unchanged.
    processor->undo(); // empty history: nothing happens
    processor->redo();

    const juce::ValueTree before = processor->getCurrentTreeState();
    // Ids of parameters that randomisation must leave alone.
    const std::vector<int64_t> fixed = kernel.getParameters()->getUnrandomizable();
    // Fixes the C library seed so each run randomises the same way.
    std::srand(7);
    processor->randomize();
    // Randomising also asks for the kernel to be cleared.
    EXPECT_TRUE(kernel.isClearRequested());
    const juce::ValueTree randomised = processor->getCurrentTreeState();

    int changed = 0;
    for (const Parameter* p : kernel.getParameters()->getDSPParameters())
    {
        const juce::var old = before.getChildWithProperty("id", juce::String(p->name))["value"];
        const juce::var now = randomised.getChildWithProperty("id", juce::String(p->name))["value"];
        const bool isFixed = std::find(fixed.begin(), fixed.end(), (int64_t) p->id) != fixed.end();
        if (isFixed)
        {
            EXPECT_EQ((float) now, (float) old) << p->name << " is never randomised";
        }
        changed += (float) now != (float) old ? 1 : 0;
        // Every new value reached the kernel through the hand-over (read back through its
        // conversions, so to a few ulps).
        EXPECT_NEAR(kernel.getParameter(p->id), (float) now, 1e-5f * std::max(1.0f, std::abs((float) now))) << p->name;
    }
    // More than 100 parameters must change in one randomisation, yet one undo must revert them
    // all.
    EXPECT_GT(changed, 100);

    // A single undo brings back every value in both the tree and the kernel, and leaves nothing
    // more to undo.
    processor->undo();
    const juce::ValueTree undone = processor->getCurrentTreeState();
    for (const Parameter* p : kernel.getParameters()->getDSPParameters())
    {
        const juce::var old = before.getChildWithProperty("id", juce::String(p->name))["value"];
        EXPECT_EQ((float) undone.getChildWithProperty("id", juce::String(p->name))["value"], (float) old) << p->name;
        EXPECT_NEAR(kernel.getParameter(p->id), (float) old, 1e-5f * std::max(1.0f, std::abs((float) old))) << p->name;
    }
    EXPECT_FALSE(processor->getUndoManager().canUndo());

    processor->redo();
    // Redo brings back a tree equivalent to the randomised one.
    EXPECT_TRUE(processor->getCurrentTreeState().isEquivalentTo(randomised));
}

TEST_F(PluginProcessorTest, ReplacingTheTreeClearsTheKernelAndTheUndoHistory)
{
    TestInstrumentKernel& kernel = processor->kernel();
    render(*processor, 64);
    const int clears = kernel.clears;
    {
        // The UserEdit scope makes the Glide change undoable, as canUndo then shows.
        const PluginProcessor::UserEdit edit(*processor);
        processor->set("Glide", 250.0f);
    }
    ASSERT_TRUE(processor->getUndoManager().canUndo());

    juce::ValueTree state = processor->getCurrentTreeState();
    state.getChildWithProperty("id", "Glide").setProperty("value", 40.0f, nullptr);
    // Replacing the tree applies Glide at 40, empties the undo history and requests a kernel
    // clear, which happens at the next block.
    processor->replaceTreeState(state);
    EXPECT_FALSE(processor->getUndoManager().canUndo());
    EXPECT_NEAR(processor->value("Glide"), 40.0f, 0.5f);
    render(*processor, 64);
    EXPECT_EQ(kernel.clears, clears + 1);
}
