#pragma once

#include "support/TemporaryHome.h"
#include "support/TestInstrumentKernel.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/AppProperties.h"
#include "ui/Processors/InstrumentProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The instrument processor over the test kernel; no editor.
class TestProcessor : public InstrumentProcessor
{
public:
    using InstrumentProcessor::InstrumentProcessor;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    static BusesProperties stereoOutput()
    {
        return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
    }

    TestInstrumentKernel& kernel() { return *static_cast<TestInstrumentKernel*>(getKernel()); }
    juce::RangedAudioParameter& host(const char* name) { return *getParameterTree().getParameter(name); }
    float value(const char* name) { return getParameterTree().getRawParameterValue(name)->load(); }
    void set(const char* name, float newValue)
    {
        juce::RangedAudioParameter& p = host(name);
        p.setValueNotifyingHost(p.convertTo0to1(newValue));
    }
};

// A preset file in the factory style: only the keys given, the rest at their defaults.
inline juce::String factoryPresetText(const std::vector<std::pair<const char*, float>>& values,
                                      const char* category)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>Categories</key><array><string>";
    text << category << "</string></array>";
    for (const auto& [name, value] : values)
        text << "<key>" << name << "</key><real>" << juce::String(value) << "</real>";
    return text + "</dict></plist>";
}

// A factory archive of one pack: the start-up preset "Rerovez Evuvo" and two others.
inline juce::MemoryBlock testFactoryArchive()
{
    const std::vector<std::pair<juce::String, juce::String>> entries {
        { "Presets/", {} },
        { "Presets/Bank A/", {} },
        { "Presets/Bank A/Rerovez Evuvo.sprxs", factoryPresetText({ { "Volume", -6.0f }, { "Algorithm", 4.0f } }, "pads") },
        { "Presets/Bank A/Glass Keys.sprxs", factoryPresetText({ { "Volume", -3.0f }, { "PolyMode", 0.0f } }, "keys") },
        { "Presets/Bank A/Deep Bass.sprxs", factoryPresetText({ { "Glide", 120.0f } }, "bass") },
    };
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry(new juce::MemoryInputStream(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), true),
                         9, name, juce::Time(2024, 0, 1, 12, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

// Processors as createPluginFilter builds them, over the test kernel and the archive above, in a
// home folder of their own with the update check switched off.
class ProcessorTest : public ::testing::Test
{
protected:
    ProcessorTest() { AppProperties().setUpdateCheckAddress({}); }

    // Over the instrument's catalogue, or over a parameter list of the test's own.
    std::unique_ptr<TestProcessor> makeProcessor(std::unique_ptr<ParameterList> list = std::make_unique<FmParameterList>())
    {
        auto* library = new PresetManager("sprxs", PresetManager::PresetsBinData { archive.getData(), archive.getSize() },
                                          "Rerovez Evuvo", new PresetParser());
        return std::make_unique<TestProcessor>(new TestInstrumentKernel(std::move(list)), "krlxsprax", library,
                                               TestProcessor::stereoOutput());
    }

    // A block of silence in a buffer of the processor's channels, with these events.
    void render(TestProcessor& p, int frames, const std::vector<std::pair<juce::MidiMessage, int>>& events = {})
    {
        buffer.setSize(p.getTotalNumOutputChannels(), frames, false, false, true);
        buffer.clear();
        midi.clear();
        for (const auto& [message, position] : events)
            midi.addEvent(message, position);
        p.processBlock(buffer, midi);
    }

    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::MemoryBlock archive = testFactoryArchive();
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
