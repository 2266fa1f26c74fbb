#include "support/AudioChecks.h"
#include "support/HostSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The factory library as a musician first meets it, through the plug-in's processBlock in host
// blocks of 256: each preset's state set while the host runs (a fresh instance, prepared), a held
// C3, then a C4-E4-G4 chord, then the release. No preset may clip, carry an offset, sound with no
// note or ring on forever, and the melodic ones play at much the same loudness.
namespace
{
constexpr double rate = HostSession::sampleRate;

size_t sampleAt(double seconds) { return (size_t) std::lround(seconds * rate); }

// The phrase, in seconds from the moment the state is set.
constexpr double firstNote = 0.5, chordAt = 2.5, releaseAt = 4.5, phraseEnd = 8.5;
// Every preset falls to -120 dBFS within ten seconds of its release; half a second shows it.
constexpr double silentAfter = 10.0, silenceShown = 0.5;
constexpr float silence = 1e-6f; // -120 dBFS
// Below -1 dBFS on the phrase leaves a host's converters and inter-sample peaks headroom; a
// four-note chord at full velocity may reach just below full scale.
constexpr float phraseCeiling = 0.891f; // -1 dBFS
constexpr float chordCeiling = 1.0f;
// A mean over the phrase above -60 dBFS is an offset that clicks when the track is muted.
constexpr float offsetLimit = 1e-3f;
constexpr double loudnessWindow = 0.05;
constexpr float loudnessSpread = 4.0f; // dB from the library's median

// A held C3, then the chord C4-E4-G4 at velocity 100, released and followed until it must be
// silent; then, from that silence, a four-note chord at full velocity.
Phrase heldNoteThenChord()
{
    Phrase phrase;
    phrase.note(sampleAt(firstNote), sampleAt(chordAt), 48);
    for (const int key : { 60, 64, 67 })
        phrase.note(sampleAt(chordAt), sampleAt(releaseAt), key);
    phrase.length = sampleAt(releaseAt + silentAfter + silenceShown);
    return phrase;
}

constexpr double loudChordAt = releaseAt + silentAfter + silenceShown, loudChordEnd = loudChordAt + 4.0;

Phrase withFullVelocityChord(Phrase phrase)
{
    for (const int key : { 48, 52, 55, 60 })
        phrase.note(sampleAt(loudChordAt), sampleAt(loudChordAt + 2.0), key, 127);
    phrase.length = sampleAt(loudChordEnd);
    return phrase;
}

// A fresh instance, prepared, then given the preset's state as a host sets it while running.
class PresetSession
{
public:
    explicit PresetSession(const std::string& preset)
    {
        host.prepare();
        loaded = host.load(preset);
        for (const Preset* p : host.library().getPresets())
            if (p->name == juce::String(preset))
                categories = host.library().getPresetCategories(p);
    }

    HostSession host;
    bool loaded = false;
    std::vector<juce::String> categories;
};

float peakBetween(const StereoRender& r, size_t from, size_t to)
{
    to = std::min(to, r.left.size());
    if (from >= to)
        return 0.0f;
    return std::max(peakOf(r.left.data() + from, to - from), peakOf(r.right.data() + from, to - from));
}

float offsetBetween(const StereoRender& r, size_t from, size_t to)
{
    double left = 0.0, right = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        left += r.left[i];
        right += r.right[i];
    }
    return (float) (std::max(std::fabs(left), std::fabs(right)) / (double) (to - from));
}

// The loudest 50 ms of the phrase, both channels together, in steps of 25 ms.
float loudestWindow(const StereoRender& r, size_t from, size_t to)
{
    const size_t window = sampleAt(loudnessWindow);
    float loudest = 0.0f;
    for (size_t at = from; at + window <= to; at += window / 2)
    {
        const float left = rmsOf(r.left.data() + at, window), right = rmsOf(r.right.data() + at, window);
        loudest = std::max(loudest, std::sqrt(0.5f * (left * left + right * right)));
    }
    return loudest;
}

float decibels(float level) { return 20.0f * std::log10(std::max(level, 1e-12f)); }

std::vector<std::string> sortedShippedPresets()
{
    std::vector<std::string> names = shippedPresetNames();
    std::sort(names.begin(), names.end());
    return names;
}

std::string testName(const std::string& preset)
{
    std::string name;
    for (const char c : preset)
        name += std::isalnum((unsigned char) c) ? c : '_';
    return name;
}

// Basses, keys (bells among them), leads and pads are played side by side and must match;
// drums and effects may sit lower when that suits the sound.
bool isMelodic(const std::vector<juce::String>& categories)
{
    const auto has = [&](const char* c) {
        return std::find(categories.begin(), categories.end(), c) != categories.end();
    };
    return (has("bass") || has("keys") || has("lead") || has("pads")) && !has("drum") && !has("fxs");
}

class FactoryPreset : public ::testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P(FactoryPreset, StaysBelowFullScaleWithoutOffsetAndIsSilentWithoutANote)
{
    const std::string& preset = GetParam();
    PresetSession session(preset);
    ASSERT_TRUE(session.loaded) << "no preset " << preset;
    const StereoRender r = session.host.render(withFullVelocityChord(heldNoteThenChord()));
    ASSERT_TRUE(isCleanAudio(r.left.data(), r.left.size()));
    ASSERT_TRUE(isCleanAudio(r.right.data(), r.right.size()));

    const size_t first = sampleAt(firstNote), end = sampleAt(phraseEnd), loudChord = sampleAt(loudChordAt);
    const float peak = peakBetween(r, 0, loudChord);
    EXPECT_LT(peak, phraseCeiling) << preset << " peaks at " << decibels(peak) << " dBFS";
    const float offset = offsetBetween(r, first, end);
    EXPECT_LT(offset, offsetLimit) << preset << " carries an offset of " << offset;
    // A fresh instance has nothing to ring out: from the state set to the first note, no output.
    const float beforeNotes = peakBetween(r, 0, first);
    EXPECT_LE(beforeNotes, silence) << preset << " sounds at " << decibels(beforeNotes)
                                     << " dBFS before any note";
    const float tail = peakBetween(r, sampleAt(releaseAt + silentAfter), loudChord);
    EXPECT_LE(tail, silence) << preset << " still sounds at " << decibels(tail) << " dBFS "
                             << silentAfter << " s after the release";
    const float chordPeak = peakBetween(r, loudChord, r.left.size());
    EXPECT_LT(chordPeak, chordCeiling) << preset << " peaks at " << decibels(chordPeak)
                                       << " dBFS on a four-note chord at velocity 127";
}

INSTANTIATE_TEST_SUITE_P(Library, FactoryPreset, ::testing::ValuesIn(sortedShippedPresets()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return testName(info.param); });

// Loudness is the loudest 50 ms of the phrase. The median is the whole library's; a melodic
// preset lies within 4 dB of it, and no preset lies more than 4 dB above it.
TEST(FactoryLibraryLevels, MelodicPresetsPlayWithinFourDecibelsOfTheMedian)
{
    struct Figure
    {
        std::string name;
        bool melodic;
        float loudness, peak, offset;
    };
    const std::vector<std::string> presets = sortedShippedPresets();
    if (presets.empty())
        GTEST_SKIP() << "the build embeds no factory library";
    std::vector<Figure> figures;
    Phrase phrase = heldNoteThenChord();
    phrase.length = sampleAt(phraseEnd);
    const size_t first = sampleAt(firstNote), end = sampleAt(phraseEnd);
    for (const std::string& preset : presets)
    {
        PresetSession session(preset);
        ASSERT_TRUE(session.loaded) << "no preset " << preset;
        const StereoRender r = session.host.render(phrase);
        figures.push_back({ preset, isMelodic(session.categories), decibels(loudestWindow(r, first, end)),
                            decibels(peakBetween(r, 0, end)), offsetBetween(r, first, end) });
    }

    std::vector<float> loudness;
    for (const Figure& f : figures)
        loudness.push_back(f.loudness);
    std::nth_element(loudness.begin(), loudness.begin() + (long) loudness.size() / 2, loudness.end());
    const float median = loudness[loudness.size() / 2];

    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.loudness < b.loudness; });
    std::printf("loudest 50 ms RMS of the phrase, library median %.1f dBFS\n", median);
    for (const Figure& f : figures)
        std::printf("  %-26s %-8s %6.1f dBFS (%+5.1f dB)  peak %6.1f dBFS  offset %.1e\n", f.name.c_str(),
                    f.melodic ? "melodic" : "", f.loudness, f.loudness - median, f.peak, f.offset);

    for (const Figure& f : figures)
    {
        EXPECT_LE(f.loudness - median, loudnessSpread)
            << f.name << " at " << f.loudness << " dBFS, median " << median;
        if (f.melodic)
        {
            EXPECT_GE(f.loudness - median, -loudnessSpread)
                << f.name << " at " << f.loudness << " dBFS, median " << median;
        }
    }
}
