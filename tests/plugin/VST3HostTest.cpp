// The built VST3 module, loaded through the framework's own VST3 host as a DAW would load it.

#include "BuiltPlugin.h"
#include "instrument/dsp/FmParameterList.h"
#include "support/AudioChecks.h"
#include "support/GuiTest.h"
#include "support/StateBlock.h"
#include "support/TemporaryHome.h"
#include "ui/Processors/AppProperties.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <malloc.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Every test runs in its own process: a home folder of its own (the plug-in's settings and
// presets land there, the update check switched off), and this thread as the message thread.
class HostEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<TemporaryHome>();
        runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        AppProperties().setUpdateCheckAddress({});
    }
    void TearDown() override
    {
        runtime.reset();
        home.reset();
    }

private:
    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

juce::PluginDescription describeBuiltPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, SPRAX_BUILT_VST3);
    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins in " << SPRAX_BUILT_VST3;
        return {};
    }
    return *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> load(double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription(describeBuiltPlugin(), sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

// The host side of the plug-in's parameters, found by name: the framework adds parameters of its
// own (bypass, emulated MIDI controllers), so indices say nothing.
std::map<juce::String, juce::AudioProcessorParameter*> parametersByName(juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (juce::AudioProcessorParameter* p : instance.getParameters())
        byName[p->getName(1024)] = p;
    return byName;
}

// The VST3 component state, the plug-in's own bytes, inside the host's wrapping of it.
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped;
    instance.getStateInformation(wrapped);
    const auto outer = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), (int) wrapped.getSize());
    juce::MemoryBlock component;
    if (outer == nullptr || outer->getChildByName("IComponent") == nullptr
        || !component.fromBase64Encoding(outer->getChildByName("IComponent")->getAllSubText()))
        return {};
    return component;
}

// The plug-in's own state inside the component state.
std::unique_ptr<juce::XmlElement> pluginState(juce::AudioPluginInstance& instance)
{
    const juce::MemoryBlock component = componentState(instance);
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), (int) component.getSize());
}

// The names of the plug-in's program list, asked as a VST3 host or conformance check asks them
// (the framework's own host side lists programs only when there are several).
juce::StringArray programNames(juce::AudioPluginInstance& instance)
{
    struct FindComponent : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } find;
    instance.getExtensions(find);
    juce::StringArray names;
    Steinberg::Vst::IUnitInfo* units = nullptr;
    if (find.component == nullptr
        || find.component->queryInterface(Steinberg::Vst::IUnitInfo_iid, (void**) &units) != Steinberg::kResultOk)
        return names;
    for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
    {
        Steinberg::Vst::ProgramListInfo info {};
        if (units->getProgramListInfo(list, info) != Steinberg::kResultOk)
            continue;
        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            if (units->getProgramName(info.id, program, name) == Steinberg::kResultOk)
                names.add(juce::String(juce::CharPointer_UTF16((const juce::CharPointer_UTF16::CharType*) name)));
        }
    }
    units->release();
    return names;
}

// A host's state blob around the bytes of a component state, as the framework's host keeps it.
juce::MemoryBlock hostState(const juce::MemoryBlock& component)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(state, blob);
    return blob;
}

void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
{
    const juce::MemoryBlock blob = hostState(component);
    instance.setStateInformation(blob.getData(), (int) blob.getSize());
}

// Renders frames in blocks of blockSize, with the events at their positions in the whole run;
// appends every channel's samples to out when it is given.
void renderRun(juce::AudioPluginInstance& instance, int frames, int blockSize,
               const std::vector<std::pair<int, juce::MidiMessage>>& events, std::vector<float>* out = nullptr,
               ::testing::AssertionResult* clean = nullptr)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min(blockSize, frames - start);
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        midi.clear();
        while (next < events.size() && events[next].first < start + n)
        {
            midi.addEvent(events[next].second, events[next].first - start);
            ++next;
        }
        instance.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
        {
            if (clean != nullptr && *clean)
                *clean = isCleanAudio(buffer.getReadPointer(c), (size_t) n);
            if (out != nullptr)
                out->insert(out->end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + n);
        }
    }
}

// Random notes on the MPE channels with velocities, bends, pressure and controllers; every note
// started is also ended when endAll is set.
std::vector<std::pair<int, juce::MidiMessage>> randomStream(unsigned seed, int frames, bool endAll)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> position(0, frames - 1), note(24, 108), velocity(1, 127), channel(1, 16),
        value(0, 127), bend(0, 16383), kind(0, 9);
    std::vector<std::pair<int, juce::MidiMessage>> events;
    std::vector<std::pair<int, int>> started;
    for (int i = 0; i < 120; ++i)
    {
        const int at = position(random);
        switch (kind(random))
        {
            case 0:
            case 1:
            case 2:
            case 3:
            {
                const int ch = channel(random), n = note(random);
                events.push_back({ at, juce::MidiMessage::noteOn(ch, n, (juce::uint8) velocity(random)) });
                started.push_back({ ch, n });
                break;
            }
            case 4:
            case 5:
                if (!started.empty())
                {
                    const auto [ch, n] = started[(size_t) random() % started.size()];
                    events.push_back({ at, juce::MidiMessage::noteOff(ch, n) });
                }
                break;
            case 6: events.push_back({ at, juce::MidiMessage::pitchWheel(channel(random), bend(random)) }); break;
            case 7: events.push_back({ at, juce::MidiMessage::channelPressureChange(channel(random), value(random)) }); break;
            case 8: events.push_back({ at, juce::MidiMessage::controllerEvent(channel(random), 74, value(random)) }); break;
            default: events.push_back({ at, juce::MidiMessage::controllerEvent(1, 1, value(random)) }); break;
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (endAll)
    {
        events.push_back({ frames, juce::MidiMessage::controllerEvent(1, 64, 0) });
        for (const auto& [ch, n] : started)
            events.push_back({ frames, juce::MidiMessage::noteOff(ch, n) });
    }
    return events;
}

float peakOfRun(const std::vector<float>& samples, size_t from)
{
    return from < samples.size() ? peakOf(samples.data() + from, samples.size() - from) : 0.0f;
}
} // namespace

TEST(VST3Host, TheModuleDescribesOneInstrumentOfOurs)
{
    const juce::PluginDescription description = describeBuiltPlugin();
    EXPECT_EQ(description.name, "KRELIX Sprax");
    EXPECT_EQ(description.manufacturerName, "KRELIX");
    EXPECT_EQ(description.version, "1.4.0");
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_EQ(description.category, "Instrument");
    EXPECT_TRUE(description.isInstrument);
    EXPECT_EQ(description.numInputChannels, 0);
    EXPECT_EQ(description.numOutputChannels, 2);
}

TEST(VST3Host, AnInstanceHasOneStereoOutputNoInputAndTakesMidi)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getName(), "KRELIX Sprax");
    EXPECT_EQ(instance->getBusCount(true), 0);
    ASSERT_EQ(instance->getBusCount(false), 1);
    EXPECT_EQ(instance->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(instance->getBus(false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_FALSE(instance->producesMidi());
    EXPECT_TRUE(instance->hasEditor());

    EXPECT_TRUE(instance->setBusesLayout({ {}, { juce::AudioChannelSet::mono() } }));
    EXPECT_FALSE(instance->setBusesLayout({ {}, { juce::AudioChannelSet::create5point1() } }));
    EXPECT_TRUE(instance->setBusesLayout({ {}, { juce::AudioChannelSet::stereo() } }));
}

// The host opens the instrument's own editor window, at its first size, and closes it again.
TEST(VST3Host, TheHostOpensTheInstrumentsEditorWindow)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);
    GuiTest::dispatchPendingMessages();
    EXPECT_EQ(editor->getWidth(), 1400);
    EXPECT_EQ(editor->getHeight(), 590);
    editor.reset();
    GuiTest::dispatchPendingMessages();
    EXPECT_EQ(instance->getActiveEditor(), nullptr);
}

// One program, named after the preset that plays: a restored state names its preset.
TEST(VST3Host, TheOneProgramIsNamedAfterTheLoadedPreset)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto state = pluginState(*instance);
    ASSERT_NE(state, nullptr);
    const juce::String startUp = state->getStringAttribute("PresetName");
    ASSERT_TRUE(startUp.isNotEmpty());
    EXPECT_EQ(programNames(*instance), juce::StringArray(startUp));

    auto other = *state;
    other.setAttribute("PresetName", "Default");
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary(other, component);
    restoreComponentState(*instance, component);
    EXPECT_EQ(programNames(*instance), juce::StringArray("DEFAULT"));
}

TEST(VST3Host, TheHostSeesEveryInstrumentParameterOnceAndNoDisplayValue)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto byName = parametersByName(*instance);
    FmParameterList catalogue;
    for (const Parameter* p : catalogue.getDSPParameters())
        EXPECT_EQ(byName.count(p->name), 1u) << p->name;
    for (const char* displayOnly : { "Peak", "WaveshaperView", "Lfo1Meter", "Lfo2Meter", "MotionSeqCurrentStep" })
        EXPECT_EQ(byName.count(displayOnly), 0u) << displayOnly;
}

TEST(VST3Host, EveryParametersTextReadsBackAsTheSameText)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    const auto byName = parametersByName(*instance);
    FmParameterList catalogue;
    for (const Parameter* p : catalogue.getDSPParameters())
    {
        juce::AudioProcessorParameter* host = byName.at(p->name);
        const int steps = host->getNumSteps() <= 100 ? host->getNumSteps() - 1 : 40;
        for (int i = 0; i <= steps; ++i)
        {
            const float position = steps > 0 ? (float) i / (float) steps : 0.0f;
            const juce::String text = host->getText(position, 1024);
            const float read = host->getValueForText(text);
            EXPECT_EQ(host->getText(read, 1024), text) << p->name << " at " << position;
        }
    }
}

TEST(VST3Host, RandomNotesRenderCleanlyAtEveryRateAndBlockSize)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    unsigned seed = 1;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int blockSize : { 1, 17, 64, 512, 8192 })
        {
            instance->prepareToPlay(rate, blockSize);
            const int frames = (int) (rate * 0.3);
            ::testing::AssertionResult clean = ::testing::AssertionSuccess();
            renderRun(*instance, frames, blockSize, randomStream(seed++, frames, false), nullptr, &clean);
            EXPECT_TRUE(clean) << rate << " Hz, blocks of " << blockSize;
            instance->releaseResources();
        }
}

TEST(VST3Host, AStateRoundTripsThroughAFreshInstance)
{
    auto original = load();
    ASSERT_NE(original, nullptr);
    const auto before = pluginState(*original);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getTagName(), "Parameters");
    EXPECT_EQ(before->getStringAttribute("HasPresetBeenModified"), "0");
    const juce::String startUpPreset = before->getStringAttribute("PresetName");

    auto byName = parametersByName(*original);
    for (const auto& [name, position] : std::vector<std::pair<const char*, float>> {
             { "Glide", 0.4f }, { "PolyMode", 0.0f }, { "FilterCutoff", 0.3f }, { "Algorithm", 0.7f },
             { "ModWheelDestination2", 0.5f }, { "ReverbMix", 0.9f }, { "ArpeggiatorSyncRate", 1.0f } })
        byName.at(name)->setValueNotifyingHost(position);
    original->prepareToPlay(48000.0, 512);
    renderRun(*original, 512, 512, {}); // the changes reach the processor with a block

    juce::MemoryBlock state;
    original->getStateInformation(state);
    const auto saved = pluginState(*original);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getStringAttribute("PresetName"), startUpPreset);
    EXPECT_EQ(saved->getStringAttribute("HasPresetBeenModified"), "1");

    auto restored = load();
    ASSERT_NE(restored, nullptr);
    restored->setStateInformation(state.getData(), (int) state.getSize());
    const auto reread = pluginState(*restored);
    ASSERT_NE(reread, nullptr);
    // The preset named is marked loaded ("Default", no preset, restores as the DEFAULT preset).
    EXPECT_EQ(reread->getStringAttribute("PresetName"), startUpPreset.toUpperCase());
    EXPECT_EQ(reread->getStringAttribute("HasPresetBeenModified"), "1");

    FmParameterList catalogue;
    for (const Parameter* p : catalogue.getDSPParameters())
        EXPECT_EQ(reread->getChildByAttribute("id", p->name)->getDoubleAttribute("value"),
                  saved->getChildByAttribute("id", p->name)->getDoubleAttribute("value"))
            << p->name;
    EXPECT_NE(saved->getChildByAttribute("id", "PolyMode")->getDoubleAttribute("value"),
              before->getChildByAttribute("id", "PolyMode")->getDoubleAttribute("value"));

    // Both render the same sound from the same state. A restore clears the audio, but some history
    // outlives a clear by design (a voice's glide goes on from the pitch it had reached; switching
    // to mono already started voice 0 gliding up from pitch 0 in the original's first block), so
    // the new instance first lives through that same block.
    restored->prepareToPlay(48000.0, 512);
    renderRun(*restored, 512, 512, {});
    const auto notes = randomStream(99, 24000, true);
    std::vector<float> rendered[2];
    juce::AudioPluginInstance* instances[2] = { original.get(), restored.get() };
    for (int i = 0; i < 2; ++i)
    {
        instances[i]->releaseResources();
        instances[i]->setStateInformation(state.getData(), (int) state.getSize());
        instances[i]->prepareToPlay(48000.0, 256);
        renderRun(*instances[i], 48000, 256, notes, &rendered[i]);
    }
    EXPECT_GT(peakOfRun(rendered[0], 0), 0.01f);
    EXPECT_EQ(rendered[0], rendered[1]);
}

// A project opened in a host: the state arrives before the host prepares the new instance, and a
// note at the very start must already sound with it, as it does in an instance whose parameters
// have long settled, not with values still ramping from the defaults.
TEST(VST3Host, ARestoredStateIsInPlaceFromTheFirstSample)
{
    auto settled = load();
    ASSERT_NE(settled, nullptr);
    auto byName = parametersByName(*settled);
    for (const auto& [name, position] : std::vector<std::pair<const char*, float>> {
             { "FilterCutoff", 0.3f }, { "Algorithm", 0.7f }, { "Volume", 0.95f } })
        byName.at(name)->setValueNotifyingHost(position);
    settled->prepareToPlay(48000.0, 256);
    renderRun(*settled, 4800, 256, {});
    juce::MemoryBlock state;
    settled->getStateInformation(state);

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    const std::vector<std::pair<int, juce::MidiMessage>> chord {
        { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) },
        { 0, juce::MidiMessage::noteOn(1, 67, (juce::uint8) 100) },
        { 9600, juce::MidiMessage::noteOff(1, 60) },
        { 9600, juce::MidiMessage::noteOff(1, 67) } };
    std::vector<float> rendered[2];
    juce::AudioPluginInstance* instances[2] = { settled.get(), fresh.get() };
    for (int i = 0; i < 2; ++i)
    {
        instances[i]->releaseResources();
        instances[i]->setStateInformation(state.getData(), (int) state.getSize());
        instances[i]->prepareToPlay(48000.0, 256);
        renderRun(*instances[i], 24000, 256, chord, &rendered[i]);
    }
    EXPECT_GT(peakOfRun(rendered[0], 0), 0.01f);
    EXPECT_EQ(rendered[0], rendered[1]);
}

// A host may automate an on/off parameter with any number. Restoring a state gives back exactly
// the 0 or 1 it holds, also where the number written in between meant the same (0.6 after a
// saved 0.85): nothing of an in-between value survives.
TEST(VST3Host, OnOffParametersReadBackExactlyWhatARestoredStateHolds)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);
    const auto byName = parametersByName(*instance);
    FmParameterList catalogue;
    std::vector<juce::String> switches;
    for (const Parameter* p : catalogue.getDSPParameters())
        if (p->unit == UnitOnOff)
            switches.push_back(p->name);
    ASSERT_GT(switches.size(), 20u);

    std::mt19937 random(5);
    std::uniform_real_distribution<float> between(0.02f, 0.98f);
    const auto writeInBetweenValues = [&] {
        for (const juce::String& name : switches)
            byName.at(name)->setValueNotifyingHost(between(random));
        renderRun(*instance, 512, 512, {});
    };
    writeInBetweenValues();
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    const auto xml = pluginState(*instance);
    ASSERT_NE(xml, nullptr);

    writeInBetweenValues();
    instance->setStateInformation(state.getData(), (int) state.getSize());
    for (const juce::String& name : switches)
    {
        const double held = xml->getChildByAttribute("id", name)->getDoubleAttribute("value");
        EXPECT_TRUE(held == 0.0 || held == 1.0) << name << " saved as " << held;
        EXPECT_EQ(byName.at(name)->getValue(), (float) held) << name;
    }
}

// A project file is outside input. Whatever a damaged one holds, every parameter ends finite and
// inside its range, both as the host reads it and in the next state saved, the instrument plays
// cleanly, and a valid state still restores exactly afterwards. The 8-byte length that the
// framework's VST3 layer writes near the end of the component state is left alone: the layer
// reads it before any code of ours runs (see the next test).
TEST(VST3Host, DamagedStatesLeaveEveryParameterFiniteInRangeAndTheInstrumentPlayingCleanly)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);
    auto byName = parametersByName(*instance);
    for (const auto& [name, position] : std::vector<std::pair<const char*, float>> {
             { "Glide", 0.2f }, { "FilterCutoff", 0.3f }, { "VibratoAmount", 0.6f }, { "ReverbState", 1.0f } })
        byName.at(name)->setValueNotifyingHost(position);
    renderRun(*instance, 512, 512, {});
    const juce::MemoryBlock valid = componentState(*instance);
    const auto validXml = pluginState(*instance);
    ASSERT_NE(validXml, nullptr);
    FmParameterList catalogue;

    std::mt19937 random(11);
    std::vector<std::pair<std::string, juce::MemoryBlock>> damaged;
    for (const char* junk : { "nan", "inf", "-inf", "1e30", "-1e30", "abc", "" })
    {
        juce::XmlElement repeated(*validXml);
        for (const Parameter* p : catalogue.getDSPParameters())
        {
            juce::XmlElement* entry = repeated.createNewChildElement("PARAM");
            entry->setAttribute("id", juce::String(p->name));
            entry->setAttribute("value", junk);
        }
        damaged.push_back({ std::string("every parameter repeated as ") + junk,
                            stateBlockFromText(repeated.toString()) });
    }
    damaged.push_back({ "100000 nested elements",
                        stateBlockFromText("<Parameters>" + juce::String::repeatedString("<a>", 100000)
                               + juce::String::repeatedString("</a>", 100000) + "</Parameters>") });
    {
        juce::XmlElement named(*validXml);
        named.setAttribute("PresetName", juce::String::repeatedString("LONG NAME ", 300000));
        damaged.push_back({ "a 3 MB preset name", stateBlockFromText(named.toString()) });
        named.setAttribute("PresetName", juce::String::repeatedString("LONG NAME ", 3000));
        damaged.push_back({ "a 30 kB preset name", stateBlockFromText(named.toString()) });
    }
    for (int i = 0; i < 12; ++i)
    {
        const size_t length = std::uniform_int_distribution<size_t>(0, valid.getSize() - 1)(random);
        damaged.push_back({ "truncated to " + std::to_string(length), juce::MemoryBlock(valid.getData(), length) });
    }
    // Flips in our own bytes (magic, length, text and its zero byte) and in the framework's
    // closing identifier.
    const size_t ours = 9 + (size_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(valid.getData()) + 4);
    ASSERT_LT(ours, valid.getSize());
    for (int i = 0; i < 40; ++i)
    {
        size_t at = std::uniform_int_distribution<size_t>(0, ours + 14)(random);
        if (at >= ours)
            at = valid.getSize() - 15 + (at - ours);
        juce::MemoryBlock flipped(valid);
        static_cast<uint8_t*>(flipped.getData())[at] ^= (uint8_t) std::uniform_int_distribution<int>(1, 255)(random);
        damaged.push_back({ "byte " + std::to_string(at) + " flipped", flipped });
    }
    for (int i = 0; i < 10; ++i)
    {
        juce::MemoryBlock garbage(std::uniform_int_distribution<size_t>(0, 20000)(random));
        for (size_t b = 0; b < garbage.getSize(); ++b)
            garbage[b] = (char) random();
        // Every other one behind the header of a state of ours, so that its text is read.
        if (i % 2 == 0 && garbage.getSize() >= 8)
        {
            const juce::uint32 header[2] = { stateBlockMagic, (juce::uint32) random() % 40000 };
            garbage.copyFrom(header, 0, sizeof(header));
        }
        damaged.push_back({ "random garbage of " + std::to_string(garbage.getSize()) + " bytes", garbage });
    }

    const std::vector<std::pair<int, juce::MidiMessage>> chord {
        { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) },
        { 0, juce::MidiMessage::noteOn(1, 67, (juce::uint8) 100) },
        { 3000, juce::MidiMessage::noteOff(1, 60) },
        { 3000, juce::MidiMessage::noteOff(1, 67) } };
    for (const auto& [what, bytes] : damaged)
    {
        SCOPED_TRACE(what);
        restoreComponentState(*instance, bytes);
        const auto state = pluginState(*instance);
        ASSERT_NE(state, nullptr);
        for (const Parameter* p : catalogue.getDSPParameters())
        {
            const float host = byName.at(p->name)->getValue();
            ASSERT_TRUE(host >= 0.0f && host <= 1.0f) << p->name << " reads " << host;
            const auto value = (float) state->getChildByAttribute("id", p->name)->getDoubleAttribute("value");
            ASSERT_TRUE(value >= p->minimum && value <= p->maximum) << p->name << " holds " << value;
        }
        ::testing::AssertionResult clean = ::testing::AssertionSuccess();
        renderRun(*instance, 4096, 512, chord, nullptr, &clean);
        ASSERT_TRUE(clean);
    }

    restoreComponentState(*instance, valid);
    const auto restored = pluginState(*instance);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getStringAttribute("PresetName"), validXml->getStringAttribute("PresetName"));
    for (const Parameter* p : catalogue.getDSPParameters())
        EXPECT_EQ(restored->getChildByAttribute("id", p->name)->getDoubleAttribute("value"),
                  validXml->getChildByAttribute("id", p->name)->getDoubleAttribute("value"))
            << p->name;
}

// A limit of the framework, kept on record. Its VST3 layer ends the component state with a
// private block of its own, the block's 8-byte length (its last byte is byte size - 16) and the
// text "JUCEPrivateData". Restoring, it takes that length off the state's size unchecked and
// reads its block from where that lands, before any code of ours runs: one flipped byte there
// crashes the host. The plug-in cannot guard it without changing the framework: the layer skips
// that block only for a plug-in with a bypass parameter of its own, and giving ours one would
// replace the host's bypass parameter (its id in saved projects) and how bypass sounds. When
// the framework learns to check the length, this test fails and the damaged-state test above
// can take in these bytes too.
TEST(VST3HostDeathTest, AFlippedByteInTheFrameworksTrailingLengthCrashesItsVST3LayerBeforeOurCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto instance = load();
            juce::MemoryBlock state = componentState(*instance);
            static_cast<uint8_t*>(state.getData())[state.getSize() - 16] ^= 0x80;
            restoreComponentState(*instance, state);
        },
        "");
}

// A long session with no editor open: the host automates five parameters densely and saves the
// project every few blocks (each save brings the automated values into the plug-in's state). The
// undo history takes none of it in, so the plug-in's memory stays where it was; undo records
// the user's edits alone.
TEST(VST3Host, DenseHostAutomationLeavesMemoryFlat)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 256);
    const auto byName = parametersByName(*instance);
    const char* automated[] = { "FilterCutoff", "FilterResonance", "ChorusTime", "Drive", "VibratoAmount" };
    int block = 0;
    const auto session = [&](int blocks) {
        juce::MemoryBlock saved;
        for (int end = block + blocks; block < end; ++block)
        {
            for (const char* name : automated)
                byName.at(name)->setValueNotifyingHost((float) ((block * 7 + name[1]) % 101) / 100.0f);
            renderRun(*instance, 256, 256, {});
            if (block % 4 == 0)
                instance->getStateInformation(saved);
        }
    };
    const auto bytesInUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return (double) heap.uordblks + (double) heap.hblkhd;
    };
    session(1000); // whatever is built once is built
    const double before = bytesInUse();
    session(8000); // 43 s of audio, 2000 saves
    EXPECT_LT(bytesInUse() - before, 128.0 * 1024.0);
}

TEST(VST3Host, ParametersSetFromTwoThreadsWhileAudioRunsEndAtTheirLastValues)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 128);
    const auto byName = parametersByName(*instance);
    juce::AudioProcessorParameter* first = byName.at("FilterResonance");
    juce::AudioProcessorParameter* second = byName.at("ChorusTime");

    std::atomic<bool> running { true };
    std::thread automation[2];
    const float finals[2] = { 0.75f, 0.25f };
    juce::AudioProcessorParameter* targets[2] = { first, second };
    std::atomic<int> done { 0 };
    for (int t = 0; t < 2; ++t)
        automation[t] = std::thread([&, t] {
            for (int i = 0; i < 3000; ++i)
                targets[t]->setValueNotifyingHost((float) (i % 100) / 100.0f);
            targets[t]->setValueNotifyingHost(finals[t]);
            ++done;
        });

    juce::AudioBuffer<float> buffer(2, 128);
    juce::MidiBuffer midi;
    ::testing::AssertionResult clean = ::testing::AssertionSuccess();
    while (done.load() < 2)
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90), 0);
        instance->processBlock(buffer, midi);
        for (int c = 0; c < 2 && clean; ++c)
            clean = isCleanAudio(buffer.getReadPointer(c), 128);
    }
    running.store(false);
    for (std::thread& t : automation)
        t.join();
    renderRun(*instance, 256, 128, {});
    EXPECT_TRUE(clean);

    const auto state = pluginState(*instance);
    ASSERT_NE(state, nullptr);
    FmParameterList catalogue;
    for (int t = 0; t < 2; ++t)
    {
        EXPECT_FLOAT_EQ(targets[t]->getValue(), finals[t]);
        const juce::String name = targets[t]->getName(1024);
        const auto* p = static_cast<const Parameter*>(catalogue.getParameter(name.toStdString()));
        const float expected = p->minimum + finals[t] * (p->maximum - p->minimum);
        EXPECT_NEAR(state->getChildByAttribute("id", name)->getDoubleAttribute("value"), expected, 1e-3) << name;
    }
}

TEST(VST3Host, ARandomMidiStreamEndedNoteByNoteFallsSilent)
{
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 512);
    const int frames = 48000;
    std::vector<float> samples;
    renderRun(*instance, frames + 512, 512, randomStream(7, frames, true), &samples);

    // Release tails (envelopes, delay, reverb) die away within seconds.
    float lastPeak = 1.0f;
    for (int second = 0; second < 30 && lastPeak > 1e-5f; ++second)
    {
        std::vector<float> tail;
        renderRun(*instance, 48000, 512, {}, &tail);
        lastPeak = peakOfRun(tail, tail.size() - 2 * 4800);
    }
    EXPECT_LE(lastPeak, 1e-5f);
}

// A host's stop or panic sends All Notes Off (123) and All Sound Off (120), which the framework's
// VST3 layer hands over as controllers: the first releases the held notes as their note-offs
// would, the second silences them within 10 ms, faded rather than cut. (This framework's host
// delivers a controller at the start of its block; where a host gives its sample, the processor
// cuts the block there.)
TEST(VST3Host, AllNotesOffReleasesTheNotesAndAllSoundOffSilencesThemAtOnce)
{
    const int blockSize = 256, stopAt = 24000, length = 288 * blockSize;
    for (const bool soundOff : { false, true })
    {
        SCOPED_TRACE(soundOff ? "all sound off" : "all notes off");
        auto instance = load();
        ASSERT_NE(instance, nullptr);
        // The start-up sound's chorus and reverb ring on after the voices; the voices are the point.
        const auto byName = parametersByName(*instance);
        byName.at("ChorusState")->setValueNotifyingHost(0.0f);
        byName.at("ReverbState")->setValueNotifyingHost(0.0f);
        instance->prepareToPlay(48000.0, blockSize);
        const std::vector<std::pair<int, juce::MidiMessage>> events {
            { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) },
            { 0, juce::MidiMessage::noteOn(1, 67, (juce::uint8) 100) },
            { stopAt, soundOff ? juce::MidiMessage::allSoundOff(1) : juce::MidiMessage::allNotesOff(1) } };
        std::vector<float> both;
        renderRun(*instance, length, blockSize, events, &both);
        std::vector<float> left; // renderRun appends each block's channels one after the other
        for (size_t block = 0; block < both.size(); block += 2 * blockSize)
            left.insert(left.end(), both.begin() + (long) block, both.begin() + (long) (block + blockSize));
        ASSERT_EQ(left.size(), (size_t) length);

        EXPECT_GT(peakOf(left.data() + stopAt - 4800, 4800), 0.01f);
        if (soundOff)
        {
            const float ownSlope = largestStep(left.data() + stopAt - 4800, 4800);
            EXPECT_LE(largestStep(left.data() + stopAt - 1, 480), ownSlope) << "no click";
            EXPECT_EQ(peakOf(left.data() + stopAt + 480, (size_t) (length - stopAt - 480)), 0.0f) << "within 10 ms";
        }
        else
        {
            EXPECT_GT(peakOf(left.data() + stopAt + 480, 480), 0.001f) << "released, not cut";
            // The slowest release of the start-up sound is 420 ms.
            EXPECT_EQ(peakOf(left.data() + stopAt + 21000, (size_t) (length - stopAt - 21000)), 0.0f);
        }
    }
}
