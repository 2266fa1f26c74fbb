#include "ui/Processors/PluginProcessor.h"

#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class UndoHistoryTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        processor = makeProcessor();
        processor->prepareToPlay(48000.0, 128);
    }

    juce::UndoManager& history() { return processor->getUndoManager(); }

    // An editor control without a gesture: a click that sets a value.
    void click(const char* name, float value)
    {
        PluginProcessor::UserEdit edit(*processor);
        processor->set(name, value);
    }

    // A knob dragged through the values, one gesture.
    void drag(const char* name, const std::vector<float>& values)
    {
        juce::RangedAudioParameter& p = processor->host(name);
        p.beginChangeGesture();
        for (float v : values)
            processor->set(name, v);
        p.endChangeGesture();
    }

    std::unique_ptr<TestProcessor> processor;
};
} // namespace

// A long session: a host automates five parameters densely, from its audio thread and from the
// message thread, and saves the project now and then, which writes the changes into the tree's
// state as its timer otherwise would. None of it enters the undo history, which holds exactly
// the user's one edit before it; undoing that edit afterwards reverts the user's change, not the
// host's automation.
TEST_F(UndoHistoryTest, HostAutomationNeverEntersTheUndoHistory)
{
    click("Glide", 300.0f);
    ASSERT_TRUE(history().canUndo());
    const int units = history().getNumberOfUnitsTakenUpByStoredCommands();
    const int actions = history().getNumActionsInCurrentTransaction();

    const char* automated[] = { "FilterCutoff", "FilterResonance", "ChorusTime", "Drive", "ReverbMix" };
    std::atomic<bool> running { true };
    std::thread audio([&] {
        juce::AudioBuffer<float> block(2, 128);
        juce::MidiBuffer events;
        for (int i = 0; running.load(); ++i)
        {
            for (const char* name : automated)
                processor->host(name).setValueNotifyingHost((float) ((i * 7 + name[1]) % 100) / 100.0f);
            processor->processBlock(block, events);
        }
    });
    for (int round = 0; round < 300; ++round)
    {
        for (const char* name : automated)
            processor->host(name).setValueNotifyingHost((float) ((round * 13 + name[2]) % 100) / 100.0f);
        if (round % 10 == 0)
        {
            juce::MemoryBlock saved;
            processor->getStateInformation(saved);
        }
    }
    running.store(false);
    audio.join();
    processor->getCurrentTreeState();

    EXPECT_EQ(history().getNumberOfUnitsTakenUpByStoredCommands(), units);
    EXPECT_EQ(history().getNumActionsInCurrentTransaction(), actions);
    EXPECT_FALSE(history().canRedo());
    const float cutoff = processor->value("FilterCutoff");
    processor->undo();
    EXPECT_NE(processor->value("Glide"), 300.0f);
    EXPECT_EQ(processor->value("FilterCutoff"), cutoff);
    EXPECT_FALSE(history().canUndo());
}

// Each drag of a knob and each click is one undo step, reverting to the value before it; an
// edit that continues the current step (the controls that begin no transaction of their own) is
// undone with it. Host changes on the same thread during a drag are no step, nor part of one,
// and undo and redo leave them alone.
TEST_F(UndoHistoryTest, EachEditorEditIsOneUndoStep)
{
    const float glide = processor->value("Glide");
    const float chorusTime = processor->value("ChorusTime");
    drag("Glide", { 100.0f, 150.0f, 200.0f });
    const float firstDrag = processor->value("Glide");
    {
        juce::RangedAudioParameter& p = processor->host("Glide");
        p.beginChangeGesture();
        processor->set("Glide", 250.0f);
        processor->set("Drive", 3.0f); // the host's, during the user's drag of another knob
        p.endChangeGesture();
    }
    const float secondDrag = processor->value("Glide");
    click("PolyMode", 0.0f);
    {
        PluginProcessor::UserEdit edit(*processor, false);
        processor->set("ChorusTime", 9.0f);
    }
    processor->set("Volume", -20.0f); // the host's again
    const float drive = processor->value("Drive"), volume = processor->value("Volume");

    processor->undo();
    EXPECT_EQ(processor->value("PolyMode"), 1.0f);
    EXPECT_EQ(processor->value("ChorusTime"), chorusTime);
    EXPECT_EQ(processor->value("Glide"), secondDrag);
    processor->undo();
    EXPECT_EQ(processor->value("Glide"), firstDrag);
    processor->undo();
    EXPECT_EQ(processor->value("Glide"), glide);
    EXPECT_FALSE(history().canUndo());

    for (int i = 0; i < 3; ++i)
        processor->redo();
    EXPECT_EQ(processor->value("Glide"), secondDrag);
    EXPECT_EQ(processor->value("PolyMode"), 0.0f);
    EXPECT_EQ(processor->value("ChorusTime"), 9.0f);
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(processor->value("Drive"), drive);
    EXPECT_EQ(processor->value("Volume"), volume);
}

// A change made on another thread while the editor has an edit open is the host's.
TEST_F(UndoHistoryTest, ChangesFromOtherThreadsDuringAnEditAreNotTheUsers)
{
    {
        PluginProcessor::UserEdit edit(*processor);
        std::thread host([&] { processor->set("Drive", 4.0f); });
        host.join();
        processor->set("Glide", 90.0f);
    }
    processor->undo();
    EXPECT_NE(processor->value("Glide"), 90.0f);
    EXPECT_EQ(processor->value("Drive"), 4.0f);
    EXPECT_FALSE(history().canUndo());
}

// Telling the user's changes from the host's costs host automation on the audio thread no
// allocation, also while the user is in the middle of an edit.
TEST_F(UndoHistoryTest, HostChangesOnTheAudioThreadAllocateNothingEvenDuringAnEdit)
{
    const PluginProcessor::UserEdit edit(*processor);
    processor->set("Glide", 90.0f);
    size_t allocations = 1;
    std::thread audio([&] {
        juce::RangedAudioParameter& drive = processor->host("Drive");
        drive.setValueNotifyingHost(0.5f);
        AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
            drive.setValueNotifyingHost((float) i / 100.0f);
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
}
