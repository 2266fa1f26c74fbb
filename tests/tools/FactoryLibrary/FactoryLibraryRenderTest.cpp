#include "tools/FactoryLibrary/FactoryLibrary.h"

#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Instrument/BufferList.h"
#include "instrument/dsp/FmDSPKernel.h"
#include "support/AudioChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

// Every factory preset played through the instrument's kernel as a listener would try it: a held
// C3, and a C4-E4-G4 chord, each released and followed into silence. Arpeggiated and sequenced
// presets run their arpeggiator and sequencer as stored.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr size_t blockSize = 256;
constexpr double holdSeconds = 1.5;
constexpr double tailSeconds = 6.0;
// The last half second of the tail must be below -60 dBFS: silent within 5.5 s of the release.
constexpr double silenceWindowSeconds = 0.5;
constexpr float silenceLevel = 0.001f;
// Quieter than -40 dBFS at its loudest is inaudible next to the rest of a mix.
constexpr float audibleLevel = 0.01f;
// Loudness: the loudest 50 ms of the held notes, both channels together.
constexpr double loudnessWindowSeconds = 0.05;

// Test parameters live in static storage that outlives the framework's leak checks, so they hold
// plain names; each test reads its preset from the sources.
struct NamedPreset
{
    std::string testName;
    std::string presetName;
};

void PrintTo(const NamedPreset& preset, std::ostream* os) { *os << preset.presetName; }

std::vector<FactoryPresetSource> readPresets()
{
    juce::StringArray errors;
    std::vector<FactoryPresetSource> presets;
    for (const FactoryPackSource& pack : FactoryLibrary::readSources(juce::File(SPRAX_PRESET_SOURCE_DIR), errors))
        presets.insert(presets.end(), pack.presets.begin(), pack.presets.end());
    return presets;
}

FactoryPresetSource presetNamed(const std::string& name)
{
    for (const FactoryPresetSource& preset : readPresets())
        if (preset.name.toStdString() == name)
            return preset;
    ADD_FAILURE() << "no preset " << name;
    return {};
}

const FactoryLibrary& library()
{
    static const FactoryLibrary instance;
    return instance;
}

std::vector<NamedPreset> allPresets()
{
    std::vector<NamedPreset> presets;
    for (const FactoryPresetSource& preset : readPresets())
    {
        std::string testName;
        for (const char c : preset.name.toStdString())
            testName += std::isalnum((unsigned char) c) ? c : '_';
        presets.push_back({ testName, preset.name.toStdString() });
    }
    return presets;
}

struct Rendering
{
    std::vector<float> left, right;
    size_t releaseAt = 0;

    float peak() const { return std::max(peakOf(left.data(), left.size()), peakOf(right.data(), right.size())); }
    float loudestWindow() const
    {
        const size_t window = (size_t) (loudnessWindowSeconds * sampleRate);
        float loudest = 0.0f;
        for (size_t at = 0; at + window <= releaseAt; at += window / 2)
        {
            const float l = rmsOf(left.data() + at, window), r = rmsOf(right.data() + at, window);
            loudest = std::max(loudest, std::sqrt(0.5f * (l * l + r * r)));
        }
        return loudest;
    }
    float endPeak() const
    {
        const size_t window = (size_t) (silenceWindowSeconds * sampleRate);
        const size_t from = left.size() - window;
        return std::max(peakOf(left.data() + from, window), peakOf(right.data() + from, window));
    }
};

// A note played (velocity 100) or released at a sample of the run.
struct NoteEvent
{
    size_t at;
    uint8_t note;
    bool on;
};

// The preset's values set as a preset load sets them, then the notes played in host blocks of
// `hostBlock` samples, each cut at a note as the processor cuts it. The kernel's random draws are
// seeded alike in every run.
Rendering render(const FactoryPresetSource& preset, const std::vector<NoteEvent>& notes, size_t length,
                 size_t hostBlock)
{
    KrelixDSP::ScopedFlushDenormals flush;
    auto kernel = std::make_unique<FmDSPKernel>();
    for (const juce::ValueTree& child : library().treeFor(preset))
    {
        const ParameterBase* parameter = kernel->getParameters()->getParameter(child["id"].toString().toStdString());
        if (parameter != nullptr)
            kernel->setParameter(parameter->id, (float) child["value"]);
    }
    kernel->init(2, sampleRate);
    kernel->setup();
    kernel->seedRandom(1);
    kernel->setDisplayFeedback(false); // no editor open
    std::vector<float> scratch[2] = { std::vector<float>(hostBlock), std::vector<float>(hostBlock) };
    BufferList outputs;
    outputs.channels[0] = scratch[0].data();
    outputs.channels[1] = scratch[1].data();
    kernel->setBuffers(&outputs);

    Rendering out;
    int64_t clock = 0;
    size_t next = 0;
    for (size_t at = 0; at < length;)
    {
        for (; next < notes.size() && notes[next].at <= at; ++next)
        {
            const uint8_t bytes[3] = { (uint8_t) (notes[next].on ? 0x90 : 0x80), notes[next].note,
                                       (uint8_t) (notes[next].on ? 100 : 0) };
            kernel->handleMIDIEvent(bytes, 3, ++clock, 0);
            if (!notes[next].on && out.releaseAt == 0)
                out.releaseAt = at;
        }
        size_t n = std::min(hostBlock, length - at);
        if (next < notes.size())
            n = std::min(n, notes[next].at - at);
        for (size_t done = 0; done < n;)
        {
            const size_t call = std::min(n - done, SignalProcessing::maxFrames);
            kernel->process(call, done, 0);
            done += call;
        }
        out.left.insert(out.left.end(), scratch[0].begin(), scratch[0].begin() + (long) n);
        out.right.insert(out.right.end(), scratch[1].begin(), scratch[1].begin() + (long) n);
        at += n;
    }
    return out;
}

// The notes held for holdSeconds together, then released and followed for tailSeconds.
Rendering render(const FactoryPresetSource& preset, const std::vector<uint8_t>& held)
{
    const auto hold = (size_t) (holdSeconds * sampleRate), tail = (size_t) (tailSeconds * sampleRate);
    std::vector<NoteEvent> notes;
    for (const uint8_t note : held)
        notes.push_back({ 0, note, true });
    for (const uint8_t note : held)
        notes.push_back({ hold, note, false });
    return render(preset, notes, hold + tail, blockSize);
}

const std::vector<uint8_t> heldC3 { 48 };
const std::vector<uint8_t> chord { 60, 64, 67 };

class FactoryPresetSound : public ::testing::TestWithParam<NamedPreset>
{
};
} // namespace

TEST_P(FactoryPresetSound, IsAudibleCleanBelowFullScaleAndFallsSilentAfterTheRelease)
{
    const FactoryPresetSource preset = presetNamed(GetParam().presetName);
    for (const std::vector<uint8_t>* notes : { &heldC3, &chord })
    {
        const Rendering r = render(preset, *notes);
        const char* what = notes == &heldC3 ? "held C3" : "C4-E4-G4 chord";
        EXPECT_TRUE(isCleanAudio(r.left.data(), r.left.size())) << what;
        EXPECT_TRUE(isCleanAudio(r.right.data(), r.right.size())) << what;
        EXPECT_LT(r.peak(), 1.0f) << what;
        EXPECT_GT(r.loudestWindow(), audibleLevel) << what;
        EXPECT_LT(r.endPeak(), silenceLevel) << what;
    }
}

// A sound that depends on how the host cuts its blocks changes when a project moves to another
// buffer size: every block size from 1 to 4096 agrees with blocks of one sample to -100 dB. The
// three keys are played one after another, short (the per-call cost of blocks of one sample is
// the run's cost), and a mono preset then takes a second key legato over a held one.
TEST_P(FactoryPresetSound, SoundsTheSameWhateverTheHostBlockSize)
{
    const FactoryPresetSource preset = presetNamed(GetParam().presetName);
    const size_t spacing = 3840, hold = 1920; // 80 ms apart, held 40 ms
    std::vector<NoteEvent> notes;
    size_t length = 0;
    for (const uint8_t note : { 36, 72, 96 })
    {
        notes.push_back({ length, note, true });
        notes.push_back({ length + hold, note, false });
        length += spacing;
    }
    bool mono = false;
    for (const juce::ValueTree& child : library().treeFor(preset))
        mono = mono || (child["id"].toString() == "PolyMode" && (float) child["value"] < 0.5f);
    if (mono)
    {
        notes.push_back({ length, 48, true });
        notes.push_back({ length + hold / 2, 55, true });
        notes.push_back({ length + hold, 48, false });
        notes.push_back({ length + 2 * hold, 55, false });
        length += spacing + hold;
    }

    const Rendering reference = render(preset, notes, length, 1);
    EXPECT_GT(reference.peak(), 0.0f); // the slowest pads have hardly begun, but there is sound
    for (const std::vector<float>* channel : { &reference.left, &reference.right })
        EXPECT_LT(largestStepAgainstLocalSlope(channel->data(), channel->size()), 4.0f) << "a click";
    for (size_t hostBlock : { 17, 32, 64, 128, 256, 4096 })
    {
        const Rendering r = render(preset, notes, length, hostBlock);
        float worst = 0.0f;
        for (size_t i = 0; i < length; ++i)
            worst = std::max({ worst, std::fabs(r.left[i] - reference.left[i]),
                               std::fabs(r.right[i] - reference.right[i]) });
        EXPECT_LT(worst, 1e-5f) << "blocks of " << hostBlock;
        for (const std::vector<float>* channel : { &r.left, &r.right })
            EXPECT_LT(largestStepAgainstLocalSlope(channel->data(), channel->size()), 4.0f)
                << "a click in blocks of " << hostBlock;
    }
}

INSTANTIATE_TEST_SUITE_P(Library, FactoryPresetSound, ::testing::ValuesIn(allPresets()),
                         [](const ::testing::TestParamInfo<NamedPreset>& info) { return info.param.testName; });

TEST(FactoryLibraryLoudness, EveryChordLiesWithinSixDecibelsOfTheLibraryMedian)
{
    constexpr float allowedDecibels = 6.0f;
    struct Figure
    {
        juce::String name;
        float loudness, peak;
    };
    std::vector<Figure> figures;
    for (const FactoryPresetSource& preset : readPresets())
    {
        const Rendering r = render(preset, chord);
        figures.push_back({ preset.name, 20.0f * std::log10(std::max(r.loudestWindow(), 1e-9f)),
                            20.0f * std::log10(std::max(r.peak(), 1e-9f)) });
    }
    std::vector<float> loudness;
    for (const Figure& f : figures)
        loudness.push_back(f.loudness);
    std::nth_element(loudness.begin(), loudness.begin() + (long) loudness.size() / 2, loudness.end());
    const float median = loudness[loudness.size() / 2];

    std::sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.loudness < b.loudness; });
    std::printf("chord loudness (loudest 50 ms RMS), median %.1f dBFS\n", median);
    for (const Figure& f : figures)
        std::printf("  %-28s %6.1f dBFS  (%+5.1f dB), peak %6.1f dBFS\n", f.name.toRawUTF8(), f.loudness,
                    f.loudness - median, f.peak);
    for (const Figure& f : figures)
        EXPECT_LE(std::abs(f.loudness - median), allowedDecibels) << f.name << " at " << f.loudness << " dBFS";
}
