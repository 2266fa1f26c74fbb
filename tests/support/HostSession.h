#pragma once

#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"
#include "instrument/PluginEntry.h"
#include "support/TemporaryHome.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/AppProperties.h"
#include "ui/Binaries/FactoryPresets.h"
#include "ui/Processors/PluginProcessor.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The plug-in as a host drives it: built by the plug-in entry over the embedded factory library,
// prepared, given a preset, then called with MIDI in host blocks of any size through
// processBlock. For tests that judge the shipped sound of whole presets.

// A MIDI message at a sample of the phrase.
struct TimedMidi
{
    size_t at;
    juce::MidiMessage message;
};

// What a player does, sample-stamped, and how long the render runs.
struct Phrase
{
    std::vector<TimedMidi> events;
    size_t length = 0;

    void note(size_t on, size_t off, int key, juce::uint8 velocity = 100)
    {
        events.push_back({ on, juce::MidiMessage::noteOn(1, key, velocity) });
        events.push_back({ off, juce::MidiMessage::noteOff(1, key, (juce::uint8) 0) });
        sort();
    }
    void add(size_t at, const juce::MidiMessage& message)
    {
        events.push_back({ at, message });
        sort();
    }

private:
    void sort()
    {
        std::stable_sort(events.begin(), events.end(), [](const TimedMidi& a, const TimedMidi& b) { return a.at < b.at; });
    }
};

// How a host cuts the stream into calls: always `size` frames, or, with a seed, a size drawn
// anew for every call from 1 to `size`.
struct HostBlocks
{
    size_t size = 256;
    uint32_t seed = 0;

    static HostBlocks fixed(size_t frames) { return { frames, 0 }; }
    static HostBlocks varying(uint32_t seed, size_t largest = 4096) { return { largest, seed }; }
};

struct StereoRender
{
    std::vector<float> left, right;
};

// A host's transport that plays from the song's start at a fixed tempo, moved on by the session
// before every call.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    explicit PlayingTransport(double beatsPerMinute) : bpm(beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setTimeInSamples(frame);
        info.setPpqPosition((double) frame / rate * bpm / 60.0);
        return info;
    }

    double bpm;
    double rate = 48000.0;
    int64_t frame = 0;
};

class HostSession
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int largestHostBlock = 4096;

    HostSession()
    {
        AppProperties().setUpdateCheckAddress({}); // never a network request from a test
        plugin.reset(dynamic_cast<PluginProcessor*>(createPluginFilter()));
        plugin->setPlayConfigDetails(0, 2, sampleRate, largestHostBlock);
    }

    PluginProcessor& processor() { return *plugin; }
    PresetManager& library() { return *plugin->getPresetManager(); }

    // The library's presets as the browser lists them ("DEFAULT" first), by name.
    std::vector<juce::String> presetNames()
    {
        std::vector<juce::String> names;
        for (const Preset* preset : library().getPresets())
            names.push_back(preset->name);
        return names;
    }

    // Loads a preset of the library as the browser does; false when there is none of that name.
    // The preset already loaded (the one an instance starts on) stays as it is, as in the browser.
    bool load(const juce::String& name)
    {
        for (Preset* preset : library().getPresets())
            if (preset->name == name)
                return library().setPreset(preset) || library().getLoadedPreset() == preset;
        return false;
    }

    // Sets a host parameter to a value in its own units, as automation would; before prepare, the
    // value is in place from the first sample.
    void set(const char* name, float value)
    {
        juce::RangedAudioParameter* p = plugin->getParameterTree().getParameter(name);
        if (p == nullptr)
        {
            ADD_FAILURE() << "no parameter " << name;
            return;
        }
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }
    // A modulation slot: its selector pointed at the destination of that name, and its amount.
    void route(const char* selector, const char* destination, const char* amount, float value)
    {
        const auto* p = dynamic_cast<const Parameter*>(plugin->getParameters()->getParameter(selector));
        if (p == nullptr || p->destinationGroup == nullptr)
        {
            ADD_FAILURE() << "no selector " << selector;
            return;
        }
        const auto& list = p->destinationGroup->destinations;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == destination)
                set(selector, (float) i);
        set(amount, value);
    }
    // Every render from now on plays the song from its start with the transport running.
    void play(double bpm)
    {
        transport = std::make_unique<PlayingTransport>(bpm);
        plugin->setPlayHead(transport.get());
    }

    // The host (re)starts processing: the framework's prepare, as before playback or a bounce.
    void prepare() { plugin->prepareToPlay(sampleRate, largestHostBlock); }

    // Plays the phrase from the stream's current point. Each call gets the phrase's events that
    // fall inside it, at their offsets.
    StereoRender render(const Phrase& phrase, HostBlocks blocks = {})
    {
        std::mt19937 sizes(blocks.seed);
        juce::AudioBuffer<float> buffer(2, largestHostBlock);
        juce::MidiBuffer midi;
        StereoRender out;
        out.left.reserve(phrase.length);
        out.right.reserve(phrase.length);
        size_t next = 0;
        for (size_t at = 0; at < phrase.length;)
        {
            size_t n = blocks.seed != 0 ? std::uniform_int_distribution<size_t>(1, blocks.size)(sizes) : blocks.size;
            n = std::min({ n, phrase.length - at, (size_t) largestHostBlock });
            buffer.setSize(2, (int) n, false, false, true);
            buffer.clear();
            midi.clear();
            for (; next < phrase.events.size() && phrase.events[next].at < at + n; ++next)
                midi.addEvent(phrase.events[next].message, (int) (std::max(phrase.events[next].at, at) - at));
            if (transport != nullptr)
                transport->frame = (int64_t) at;
            plugin->processBlock(buffer, midi);
            out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
            out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
            at += n;
        }
        return out;
    }

private:
    TemporaryHome home; // before the plug-in asks for its folders
    std::unique_ptr<PlayingTransport> transport; // outlives the plug-in that reads it
    std::unique_ptr<PluginProcessor> plugin;
};

// The presets the plug-in ships, as its library names them, read from the embedded archive itself
// (Presets/<pack>/<name>.sprxs).
inline std::vector<std::string> shippedPresetNames()
{
    std::vector<std::string> names;
    juce::MemoryInputStream bytes(FactoryPresets::getData(), FactoryPresets::getSize(), false);
    juce::ZipFile archive(bytes);
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const juce::String entry = archive.getEntry(i)->filename;
        if (entry.endsWithIgnoreCase(".sprxs"))
            names.push_back(entry.fromLastOccurrenceOf("/", false, false)
                                .upToLastOccurrenceOf(".", false, false)
                                .toUpperCase()
                                .toStdString());
    }
    return names;
}

// The largest difference between two renders, sample by sample, over both channels.
inline float largestDifference(const StereoRender& a, const StereoRender& b)
{
    float worst = 0.0f;
    const size_t n = std::min(a.left.size(), b.left.size());
    for (size_t i = 0; i < n; ++i)
        worst = std::max({ worst, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i]) });
    return worst;
}
