/*
 * Checks how a SpraxProcessor starts: one built by the fixture over a preset library from the
 * fixture's archive, and one built by the plug-in entry point. The tests cover the selected page,
 * the loaded preset and its modified flag, the editor type, the bus layout, the parameter count
 * and one processed block with a note-on.
 */
#include "instrument/SpraxProcessor.h"

#include "instrument/PluginEntry.h"
#include "instrument/ui/SpraxEditor.h"
#include "support/ProcessorFixture.h"
#include "ui/Binaries/FactoryPresets.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SpraxProcessorTest : public ProcessorTest
{
protected:
    std::unique_ptr<SpraxProcessor> makeSprax()
    {
        // The kernel, parser and preset manager are created with new and handed over as raw
        // pointers. The test keeps no other handle to them. The start-up preset is named here in
        // mixed case, while its loaded name is expected in upper case.
        auto* library = new PresetManager("sprxs", PresetManager::PresetsBinData { archive.getData(), archive.getSize() },
                                          "Rerovez Evuvo", new PresetParser());
        return std::make_unique<SpraxProcessor>(new TestInstrumentKernel(), "krlxsprax", library,
                                                SpraxProcessor::busesProperties());
    }
};
} // namespace

TEST_F(SpraxProcessorTest, ANewInstanceOpensItsEditorOnTheSecondPageWithTheStartUpPresetUnmodified)
{
    auto processor = makeSprax();
    EXPECT_EQ(processor->getSelectedPage(), 1);
    EXPECT_EQ(processor->getPresetManager()->getLoadedPresetName(), "REROVEZ EVUVO");
    EXPECT_FALSE(processor->getPresetManager()->isModified());
    EXPECT_TRUE(processor->hasKeyboard());
    EXPECT_TRUE(processor->supportsMPE());
    EXPECT_TRUE(processor->hasEditor());
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    EXPECT_NE(dynamic_cast<SpraxEditor*>(editor.get()), nullptr);
}

TEST_F(SpraxProcessorTest, ThePluginEntryBuildsTheWholeInstrument)
{
    std::unique_ptr<juce::AudioProcessor> plugin { createPluginFilter() };
    auto* processor = dynamic_cast<SpraxProcessor*>(plugin.get());
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->getName(), "KRELIX Sprax");
    EXPECT_EQ(processor->getProductText(), "krlxsprax");
    EXPECT_EQ(processor->getSelectedPage(), 1);
    EXPECT_EQ(processor->getBusCount(true), 0);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor->getBus(false, 0)->isEnabledByDefault());
    EXPECT_EQ(processor->juce::AudioProcessor::getParameters().size(), 178);
    EXPECT_EQ(processor->getPresetManager()->getExtension(), "sprxs");

    // The start-up preset is loaded when the embedded factory library holds it.
    bool factoryHasStartUpPreset = false;
    // Scans every preset rather than assuming the factory data is present, so the expectations
    // below hold whether the embedded library is empty or not.
    for (const Preset* preset : processor->getPresetManager()->getPresets())
        factoryHasStartUpPreset = factoryHasStartUpPreset || preset->name == "REROVEZ EVUVO";
    // The start-up preset is present exactly when the factory binary is non-empty. When it is
    // absent, the loaded name is expected to be empty.
    EXPECT_EQ(factoryHasStartUpPreset, FactoryPresets::getSize() > 0);
    EXPECT_EQ(processor->getPresetManager()->getLoadedPresetName(), factoryHasStartUpPreset ? "REROVEZ EVUVO" : "");

    processor->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 10);
    processor->processBlock(buffer, midi);
    // The note-on added at sample 10 must be consumed by processBlock, leaving the MIDI buffer
    // empty rather than passing it through.
    EXPECT_TRUE(midi.isEmpty());
}
