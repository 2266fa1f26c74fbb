#include "instrument/dsp/FmDSPKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KernelRig.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"
#include "instrument/dsp/FmParameterIds.h"

// Long renders of the whole instrument through its public interface (all 11 algorithms, every
// modulation source and slot, drive, filter, the effects, mono and poly play, stealing), reduced
// to one hash each of the audio and of every display value the editor reads, call by call. Any
// change to what a listener hears or the editor shows changes a hash.
//
// The hashes hold for one vector-maths set: the transcendental kernels round differently on each
// (see SignalProcessing), so on a processor that runs another set the comparison is skipped. A
// change that alters the sound on purpose records the new hashes in the table below; the failure
// message prints them.

namespace
{
constexpr const char* recordedSet = "avx2";

class Hash
{
public:
    // Sign-less zeros: -0 and 0 sound the same, and nothing a listener hears tells them apart.
    void add(float v)
    {
        if (v == 0.0f)
            v = 0.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
    uint64_t value = 0xcbf29ce484222325ull;
};

// One song: the patch, then events at given frames, rendered in calls of changing sizes as a host
// cutting its blocks at note events would.
class Song
{
public:
    explicit Song(double rate) : rig(rate, 2, false)
    {
        std::srand(1234);
        rig.kernel.seedRandom(1234);
    }

    void set(int32_t id, float value) { rig.set(id, value); }
    void route(int32_t selector, const char* name, int32_t amountId, float amount)
    {
        const Parameter* p = rig.kernel.getParameters()->getDSPParameter(selector);
        const auto& list = p->destinationGroup->destinations;
        size_t index = list.size();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                index = i;
        ASSERT_LT(index, list.size()) << name;
        set(selector, (float) index);
        set(amountId, amount);
    }
    void at(double seconds, std::function<void()> event)
    {
        events.push_back({ (size_t) (seconds * rig.sampleRate), std::move(event) });
    }
    void noteAt(double seconds, uint8_t note, uint8_t velocity, double length, uint8_t channel = 0)
    {
        at(seconds, [=] { rig.noteOn(note, velocity, channel); });
        at(seconds + length, [=] { rig.noteOff(note, channel); });
    }

    // Hashes of the audio and of the display values over `seconds`, in calls of changing sizes or,
    // given callSize, of that size but where an event cuts one short: a host with a fixed block.
    std::pair<uint64_t, uint64_t> play(double seconds, bool hostPlaying = false, size_t callSize = 0)
    {
        static constexpr size_t callSizes[] = { 128, 128, 64, 37, 128, 256, 1, 128, 100, 512, 7, 128 };
        const size_t total = (size_t) (seconds * rig.sampleRate);
        const ParameterList& parameters = *rig.kernel.getParameters();
        TransportStateStruct& transport = rig.kernel.getTransport();
        transport.isPlaying = hostPlaying;
        // Events of one time keep the order they were added in.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
        Hash audio, display;
        size_t done = 0, call = 0, next = 0;
        while (done < total)
        {
            const size_t size = callSize > 0 ? callSize : callSizes[call++ % std::size(callSizes)];
            size_t frames = std::min(size, total - done);
            for (; next < events.size() && events[next].frame <= done; ++next)
                events[next].event();
            if (next < events.size())
                frames = std::min(frames, events[next].frame - done);
            rig.kernel.process(frames, 0, 0);
            for (size_t i = 0; i < frames; ++i)
            {
                audio.add(rig.scratch[0][i]);
                audio.add(rig.scratch[1][i]);
            }
            for (int32_t id = 0; id < (int32_t) parameters.getIdCount(); ++id)
            {
                for (size_t k = 0; k < rig.kernel.getFeedbackValueCount(id); ++k)
                    display.add(rig.kernel.getFeedbackValue(id, k));
                display.add(rig.kernel.isModulated(id) ? 1.0f : 0.0f);
            }
            done += frames;
            if (hostPlaying)
                transport.ppqPosition += (double) frames * rig.kernel.getMusicalContext().bpm / 60.0 / rig.sampleRate;
        }
        return { audio.value, display.value };
    }

    KernelRig rig;

private:
    struct Event
    {
        size_t frame;
        std::function<void()> event;
    };
    std::vector<Event> events;
};

// The operators in every routing: ratios and a fixed frequency, feedback, velocity, their own
// envelopes, held, released and retaken notes, and moves of the volumes and feedback that ramp.
void algorithmSong(Song& s, int algorithm)
{
    s.set(Algorithm, (float) algorithm);
    s.set(Feedback, 60.0f);
    s.set(Operator1Volume, 0.0f);
    s.set(Operator2Volume, -6.0f);
    s.set(Operator3Volume, -12.0f);
    s.set(Operator4Volume, -9.0f);
    s.set(Operator2Coarse, 3.0f);
    s.set(Operator3Coarse, 4.0f);
    s.set(Operator3Fine, 0.3f);
    s.set(Operator4Mode, 1.0f);
    s.set(Operator4FixedFrequency, 330.0f);
    s.set(Operator4Multiplier, 2.0f);
    s.set(Operator1Velocity, 60.0f);
    s.set(Operator3Velocity, 100.0f);
    s.set(Operator1AmpAttack, 12.0f);
    s.set(Operator1AmpDecay, 250.0f);
    s.set(Operator1AmpSustain, 0.6f);
    s.set(Operator1AmpRelease, 120.0f);
    s.set(Operator2AmpDecay, 40.0f);
    s.set(Operator2AmpSustain, 0.0f);
    s.set(Operator3AmpAttack, 30.0f);
    s.set(Operator4AmpRelease, 60.0f);
    s.noteAt(0.0, 48, 100, 0.5);
    s.noteAt(0.0, 55, 70, 0.2);
    s.noteAt(0.01, 64, 127, 0.6);
    s.noteAt(0.3, 71, 40, 0.25);
    s.noteAt(0.35, 55, 90, 0.3);
    s.at(0.15, [&s] { s.set(Feedback, 20.0f); });
    s.at(0.4, [&s] { s.set(Operator2Volume, -20.0f); });
    s.at(0.45, [&s] { s.set(Operator2Coarse, 1.0f); });
}

// Every slot routed, every source moving: wheel, pressure and slide on MPE channels, per-note and
// global bend, motion sequencer, modulation envelope, a free and a retriggered LFO with random
// steps; glide, vibrato, time ratio, drive with a waveshaper curve, a double band-pass.
void modulationSong(Song& s)
{
    s.set(Algorithm, 3.0f);
    s.set(Feedback, 30.0f);
    s.set(Operator2Volume, -8.0f);
    s.set(Operator3Volume, -14.0f);
    s.set(Operator4Volume, -10.0f);
    s.set(Glide, 40.0f);
    s.set(VibratoAmount, 10.0f);
    s.set(TimeRatio, 30.0f);
    s.set(VelocityFiltersLevel, 80.0f);
    s.set(VelocityModEnvLevel, 50.0f);
    s.set(WaveshaperState, 1.0f);
    s.set(Drive, 9.0f);
    s.set(WaveshaperAlgorithm, 4.0f);
    s.set(WaveshaperDepth, 0.3f);
    s.set(WaveshaperBlend, 70.0f);
    s.set(FilterState, 1.0f);
    s.set(FilterType, 2.0f);
    s.set(DoubleFilter, 1.0f);
    s.set(FilterCutoff, 2500.0f);
    s.set(FilterResonance, 3.0f);
    s.set(FilterEnvelope, 40.0f);
    s.set(FilterKeyboard, 50.0f);
    s.set(FilterDecay, 200.0f);
    s.set(FilterSustain, 0.3f);
    s.set(Lfo1FreeRate, 3.0f);
    s.set(Lfo2SyncMode, 2.0f);
    s.set(Lfo2Waveform, 5.0f);
    s.set(Lfo2FreeRate, 7.0f);
    s.set(MotionSeqState, 1.0f);
    s.set(MotionSeqRandomness, 20.0f);
    for (int32_t step = MotionSeqStep01; step <= MotionSeqStep16; ++step)
        s.set(step, (float) ((step * 7) % 11) / 10.0f);
    s.route(ModWheelDestination2, "Pan", ModWheelAmount2, 60.0f);
    s.route(PressureDestination1, "Operator2Volume", PressureAmount1, 50.0f);
    s.route(PressureDestination2, "FilterResonance", PressureAmount2, 30.0f);
    s.route(SlideDestination1, "Operator1Fine", SlideAmount1, 40.0f);
    s.route(SlideDestination2, "WaveshaperDepth", SlideAmount2, 40.0f);
    s.route(MotionSeqDestination1, "Pitch", MotionSeqAmount1, 10.0f);
    s.route(MotionSeqDestination2, "Operator2Coarse", MotionSeqAmount2, 30.0f);
    s.route(EnvelopeDestination1, "FilterCutoff", EnvelopeAmount1, 50.0f);
    s.route(EnvelopeDestination2, "Lfo1Amount1", EnvelopeAmount2, 40.0f);
    s.route(Lfo1Destination1, "Operator3Volume", Lfo1Amount1, 30.0f);
    s.route(Lfo1Destination2, "Lfo2FreeRate", Lfo1Amount2, 20.0f);
    s.route(Lfo2Destination1, "Feedback", Lfo2Amount1, 40.0f);
    s.route(Lfo2Destination2, "Volume", Lfo2Amount2, 30.0f);

    Song* song = &s;
    auto midi = [song](uint8_t status, uint8_t a, uint8_t b) { song->rig.midi(status, a, b); };
    s.noteAt(0.0, 50, 100, 0.8, 1);
    s.noteAt(0.05, 57, 80, 0.9, 2);
    s.noteAt(0.3, 62, 110, 0.6, 0);
    s.noteAt(0.6, 53, 60, 0.5, 3);
    for (int k = 0; k < 20; ++k)
    {
        const double t = 0.02 + 0.06 * k;
        s.at(t, [midi, k] { midi(0xb0, 1, (uint8_t) ((k * 13) % 128)); });       // wheel
        s.at(t + 0.01, [midi, k] { midi(0xd1, (uint8_t) ((k * 29) % 128), 0); }); // pressure, channel 2
        s.at(t + 0.02, [midi, k] { midi(0xb2, 74, (uint8_t) ((k * 17) % 128)); }); // slide, channel 3
        s.at(t + 0.03, [midi, k] { midi(0xe2, 0, (uint8_t) (64 + (k % 5) * 8)); }); // per-note bend
        s.at(t + 0.04, [midi, k] { midi(0xe0, 0, (uint8_t) (64 - (k % 3) * 20)); }); // global bend
    }
    s.at(0.7, [&s] { s.set(TimeRatio, -40.0f); });
    s.at(0.9, [&s] { s.set(MotionSeqDispatch, 1.0f); });
}

// The host playing: both LFOs synced with phase offsets, the arpeggiator synced, the motion
// sequencer stepping with the notes, the synced delay.
void syncedSong(Song& s)
{
    s.rig.kernel.getMusicalContext().bpm = 132.0;
    s.set(Algorithm, 7.0f);
    s.set(Feedback, 45.0f);
    s.set(Operator3Volume, -10.0f);
    s.set(Lfo1SyncMode, 1.0f);
    s.set(Lfo1Waveform, 1.0f);
    s.set(Lfo1SyncOffset, 25.0f);
    s.set(Lfo2SyncMode, 1.0f);
    s.set(Lfo2Waveform, 4.0f);
    s.route(Lfo1Destination1, "Pitch", Lfo1Amount1, 8.0f);
    s.route(Lfo2Destination1, "Pan", Lfo2Amount1, 70.0f);
    s.route(Lfo2Destination2, "Operator2Fine", Lfo2Amount2, 30.0f);
    s.set(ArpeggiatorState, 1.0f);
    s.set(ArpeggiatorSyncMode, 1.0f);
    s.set(ArpeggiatorPlayMode, 3.0f);
    s.set(ArpeggiatorOctaveRange, 1.0f);
    s.set(ArpeggiatorGate, 70.0f);
    s.set(MotionSeqState, 1.0f);
    s.set(MotionSeqMode, 1.0f);
    s.set(MotionSeqArpReset, 1.0f);
    s.route(MotionSeqDestination1, "Operator2Volume", MotionSeqAmount1, 40.0f);
    s.set(DelayState, 1.0f);
    s.set(DelayMix, 40.0f);
    s.noteAt(0.0, 48, 100, 1.2);
    s.noteAt(0.0, 55, 100, 1.2);
    s.noteAt(0.4, 60, 100, 0.8);
}

// All four effects, a short phrase and its tails, at 44.1 kHz.
void effectsSong(Song& s)
{
    s.set(Algorithm, 5.0f);
    s.set(Operator2Volume, -3.0f);
    s.set(ChorusState, 1.0f);
    s.set(ChorusFeedback, 30.0f);
    s.set(TremoloState, 1.0f);
    s.set(TremoloRate, 6.0f);
    s.set(DelayState, 1.0f);
    s.set(DelaySyncMode, 0.0f);
    s.set(DelayFreeTime, 180.0f);
    s.set(DelayFeedback, 50.0f);
    s.set(ReverbState, 1.0f);
    s.set(ReverbLength, 1.5f);
    s.noteAt(0.0, 60, 100, 0.15);
    s.noteAt(0.2, 64, 90, 0.15);
    s.noteAt(0.4, 67, 80, 0.3);
    s.at(0.6, [&s] { s.set(DelayFreeTime, 90.0f); });
}

// One voice: legato with glide, then retriggered, then the poly mode back on under held keys.
void monoSong(Song& s)
{
    s.set(PolyMode, 0.0f);
    s.set(Retrigger, 0.0f);
    s.set(Glide, 60.0f);
    s.set(Algorithm, 1.0f);
    s.set(Feedback, 70.0f);
    s.route(EnvelopeDestination1, "Pitch", EnvelopeAmount1, 20.0f);
    s.noteAt(0.0, 48, 100, 0.3);
    s.noteAt(0.2, 55, 100, 0.3);
    s.noteAt(0.4, 52, 60, 0.4);
    s.at(0.6, [&s] { s.set(Retrigger, 1.0f); });
    s.noteAt(0.65, 59, 100, 0.2);
    s.noteAt(0.7, 62, 100, 0.3);
    s.at(0.8, [&s] { s.set(PolyMode, 1.0f); });
}

// More keys than voices: steals, fast releases, a full chord in one call, long releases.
void stealingSong(Song& s)
{
    s.set(Algorithm, 9.0f);
    s.set(Operator1AmpRelease, 900.0f);
    s.set(Operator2AmpRelease, 900.0f);
    s.set(Operator3AmpRelease, 900.0f);
    for (int k = 0; k < 20; ++k)
        s.noteAt(0.02 * k, (uint8_t) (40 + 2 * k), (uint8_t) (60 + k), 0.1 + 0.01 * k);
    for (int k = 0; k < 14; ++k)
        s.noteAt(0.7, (uint8_t) (45 + 3 * k), 100, 0.3);
}

// The drive and the filter in every form: each waveshaper curve and filter type in turn under a
// chord, the default curve first, with the cutoff, blend and drive moved by LFOs and the envelope.
void driveSong(Song& s)
{
    s.set(Algorithm, 6.0f);
    s.set(Operator2Volume, -4.0f);
    s.set(WaveshaperState, 1.0f);
    s.set(Drive, 6.0f);
    s.set(FilterState, 1.0f);
    s.set(FilterCutoff, 1800.0f);
    s.set(FilterResonance, 6.0f);
    s.set(FilterEnvelope, -30.0f);
    s.set(Lfo1FreeRate, 2.0f);
    s.set(Lfo2FreeRate, 5.0f);
    s.set(Lfo2Waveform, 1.0f);
    s.route(Lfo1Destination1, "FilterCutoff", Lfo1Amount1, 40.0f);
    s.route(Lfo2Destination1, "WaveshaperBlend", Lfo2Amount1, 50.0f);
    s.route(EnvelopeDestination1, "Drive", EnvelopeAmount1, 30.0f);
    s.route(EnvelopeDestination2, "WaveshaperOffset", EnvelopeAmount2, 20.0f);
    for (int k = 0; k < 9; ++k)
    {
        const double t = 0.15 * k;
        s.at(t, [&s, k] { s.set(WaveshaperAlgorithm, (float) ((k + 2) % 9)); });
        s.at(t, [&s, k] { s.set(FilterType, (float) (k % 4)); });
        s.at(t, [&s, k] { s.set(DoubleFilter, (float) (k % 2)); });
        s.noteAt(t, (uint8_t) (43 + k), 100, 0.12);
        s.noteAt(t, (uint8_t) (50 + k), 80, 0.12);
        s.noteAt(t + 0.02, (uint8_t) (55 + k), 60, 0.1);
    }
    s.at(0.7, [&s] { s.set(WaveshaperStrength, 0.6f); });
    s.at(0.9, [&s] { s.set(WaveshaperDepth, 0.5f); });
}

// The envelope times scaled by the time ratio as the ratio moves, as the wheel and the motion
// sequencer modulate it and stop, with voices decaying and releasing through long stretches in
// which nothing moves.
void timesSong(Song& s)
{
    s.set(Algorithm, 2.0f);
    s.set(Operator1AmpAttack, 30.0f);
    s.set(Operator1AmpDecay, 400.0f);
    s.set(Operator1AmpSustain, 0.3f);
    s.set(Operator1AmpRelease, 300.0f);
    s.set(Operator2AmpDecay, 250.0f);
    s.set(Operator2AmpSustain, 0.2f);
    s.set(EnvelopeDecay, 300.0f);
    s.route(ModWheelDestination2, "TimeRatio", ModWheelAmount2, 60.0f);
    for (int32_t step = MotionSeqStep01; step <= MotionSeqStep16; ++step)
        s.set(step, step % 4 == 0 ? 1.0f : 0.0f);
    s.route(MotionSeqDestination1, "TimeRatio", MotionSeqAmount1, -50.0f);

    Song* song = &s;
    auto wheel = [song](uint8_t value) { song->rig.midi(0xb0, 1, value); };
    s.noteAt(0.0, 52, 100, 0.8);
    s.at(0.05, [wheel] { wheel(100); });
    s.at(0.12, [wheel] { wheel(0); });
    s.noteAt(0.3, 59, 90, 0.2);
    s.at(0.5, [&s] { s.set(TimeRatio, 25.0f); });
    s.at(0.7, [&s] { s.set(TimeRatio, 0.0f); });
    s.at(0.9, [&s] { s.set(MotionSeqState, 1.0f); });
    s.noteAt(1.0, 64, 110, 0.3);
    s.noteAt(1.2, 55, 80, 0.3);
    s.at(1.45, [&s] { s.set(MotionSeqState, 0.0f); });
}

// The patches the kernel benchmark times: fourteen sustained voices at full level with feedback,
// and the same with the drive, the double filter, both LFOs synced, every slot routed, the time
// ratio, the motion sequencer and all four effects.
void benchmarkSong(Song& s, bool full)
{
    for (int32_t volume : { Operator1Volume, Operator2Volume, Operator3Volume, Operator4Volume })
        s.set(volume, 0.0f);
    s.set(Feedback, 50.0f);
    s.set(Algorithm, full ? 5.0f : 8.0f);
    for (uint8_t k = 0; k < 14; ++k)
        s.noteAt(0.0, (uint8_t) (48 + 3 * k), 100, 10.0);
    if (!full)
        return;
    s.rig.kernel.getMusicalContext().bpm = 128.0;
    s.set(WaveshaperState, 1.0f);
    s.set(Drive, 12.0f);
    s.set(FilterState, 1.0f);
    s.set(DoubleFilter, 1.0f);
    s.set(FilterCutoff, 3000.0f);
    s.set(Lfo1SyncMode, 1.0f);
    s.set(Lfo2SyncMode, 1.0f);
    s.set(TimeRatio, 20.0f);
    s.set(MotionSeqState, 1.0f);
    for (int32_t step = MotionSeqStep01; step <= MotionSeqStep16; ++step)
        s.set(step, (float) (step % 4) / 3.0f);
    s.route(Lfo1Destination1, "FilterCutoff", Lfo1Amount1, 30.0f);
    s.route(Lfo1Destination2, "Pitch", Lfo1Amount2, 5.0f);
    s.route(Lfo2Destination1, "Pan", Lfo2Amount1, 50.0f);
    s.route(Lfo2Destination2, "Operator2Coarse", Lfo2Amount2, 20.0f);
    s.route(EnvelopeDestination2, "Operator2Volume", EnvelopeAmount2, -30.0f);
    s.route(MotionSeqDestination1, "Pitch", MotionSeqAmount1, 10.0f);
    s.route(MotionSeqDestination2, "FilterResonance", MotionSeqAmount2, 20.0f);
    s.route(ModWheelDestination1, "VibratoAmount", ModWheelAmount1, 50.0f);
    s.route(ModWheelDestination2, "Feedback", ModWheelAmount2, 30.0f);
    s.route(PressureDestination1, "Operator3Volume", PressureAmount1, 50.0f);
    s.route(PressureDestination2, "WaveshaperBlend", PressureAmount2, 50.0f);
    s.route(SlideDestination1, "Operator4Volume", SlideAmount1, 50.0f);
    s.route(SlideDestination2, "Operator1Fine", SlideAmount2, 50.0f);
    for (int32_t id : { ChorusState, TremoloState, DelayState, ReverbState })
        s.set(id, 1.0f);
}

struct Expected
{
    uint64_t audio;
    uint64_t display;
};

void check(const std::string& name, Song& s, double seconds, Expected expected, bool hostPlaying = false,
           size_t callSize = 0)
{
    const auto [audio, display] = s.play(seconds, hostPlaying, callSize);
    EXPECT_EQ(audio, expected.audio) << name << ": audio hash 0x" << std::hex << audio;
    EXPECT_EQ(display, expected.display) << name << ": display hash 0x" << std::hex << display;
}

class LongRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string(VectorKernels::active().name) != recordedSet)
            GTEST_SKIP() << "the hashes are recorded for the " << recordedSet << " vector set, this processor runs "
                         << VectorKernels::active().name;
    }
};

TEST_F(LongRender, EveryAlgorithmSoundsAsRecorded)
{
    const Expected expected[11] = {
        { 0x46dd36d5e26e7d4d, 0x54945ba260171fbd }, { 0xd5397271df2735bd, 0x97dbaeec1e51d81f },
        { 0x311d818a42c03699, 0x9e0e41551809a144 }, { 0x98eb6bb37b7d9211, 0xa9338b15f4e58f0f },
        { 0x6c6c3947384b5279, 0x04f68df7dc71cf9e }, { 0x9d2abe46d71388c1, 0xaa823377c0316a94 },
        { 0x42a6ee2380b2d181, 0x32c1e0dbd742af4e }, { 0x68805336e771bf9d, 0xcc505444dba09942 },
        { 0xdba92d30b00ec2d5, 0xb8254230ddb27f0f }, { 0x001ab327f81a6295, 0x8fe2f69b39c002c4 },
        { 0xe98e97b26cc5ec59, 0xd561298bf60caaf9 },
    };
    for (int algorithm = 0; algorithm < 11; ++algorithm)
    {
        Song s(48000.0);
        algorithmSong(s, algorithm);
        check("algorithm " + std::to_string(algorithm), s, 0.8, expected[algorithm]);
    }
}

TEST_F(LongRender, EveryModulationSourceSoundsAsRecorded)
{
    Song s(48000.0);
    modulationSong(s);
    check("modulation", s, 1.3, { 0xa9c6ff281d5cc4ef, 0xf915f69aaff69e1a });
}

TEST_F(LongRender, TheSyncedSourcesSoundAsRecorded)
{
    Song s(48000.0);
    syncedSong(s);
    check("synced", s, 1.4, { 0xc147a355c38e9f76, 0x6b54190e38cd9c5c }, true);
}

TEST_F(LongRender, TheEffectsSoundAsRecorded)
{
    Song s(44100.0);
    effectsSong(s);
    check("effects", s, 1.5, { 0x250b6e1c79daca33, 0x29a1358880493884 });
}

TEST_F(LongRender, MonoAndPolyPlaySoundAsRecorded)
{
    Song s(48000.0);
    monoSong(s);
    check("mono", s, 1.2, { 0x47217c5bf868b87d, 0x99ac995b65d78cb0 });
}

TEST_F(LongRender, StolenVoicesSoundAsRecorded)
{
    Song s(48000.0);
    stealingSong(s);
    check("stealing", s, 1.6, { 0xbb8c722666e62f55, 0x0afb548baac58cc8 });
}
TEST_F(LongRender, TheDriveAndTheFilterSoundAsRecorded)
{
    Song s(48000.0);
    driveSong(s);
    check("drive", s, 1.5, { 0x5cc7678a525e9325, 0x19db3d30297ba21a });
}
TEST_F(LongRender, TheTimeRatioSoundsAsRecorded)
{
    Song s(48000.0);
    timesSong(s);
    check("times", s, 1.9, { 0x5f8935b4e2b1c995, 0x82e83ad465c81c41 }, false, 128);
}

// The songs again as a host with a fixed block size plays them: blocks of one length let the
// voices and the display find stretches in which nothing has moved.
TEST_F(LongRender, EverySongSoundsAsRecordedInBlocksOfOneSize)
{
    const struct
    {
        const char* name;
        std::function<void(Song&)> song;
        double seconds;
        bool hostPlaying;
        double rate;
        Expected expected;
    } songs[] = {
        { "algorithm 3", [](Song& s) { algorithmSong(s, 3); }, 0.8, false, 48000.0,
          { 0xd6d8a7eb9844ff05, 0xb439300e4c905808 } },
        { "algorithm 10", [](Song& s) { algorithmSong(s, 10); }, 0.8, false, 48000.0,
          { 0x5db4b4df7cc85a31, 0x861c58edf377b07c } },
        { "modulation", modulationSong, 1.3, false, 48000.0, { 0x48d5a2f642b5f77d, 0x6f36699a9c37ee2c } },
        { "synced", syncedSong, 1.4, true, 48000.0, { 0x0824774516e5aa80, 0x2f9b958642e0b894 } },
        { "effects", effectsSong, 1.5, false, 44100.0, { 0x249eb5ea23b86cfc, 0x9573fe0ca73db6e7 } },
        { "mono", monoSong, 1.2, false, 48000.0, { 0x7d203922f257f159, 0x97da477f454dffdc } },
        { "stealing", stealingSong, 1.6, false, 48000.0, { 0xcb18e8faa1a48561, 0xa81532971703c0c1 } },
        { "drive", driveSong, 1.5, false, 48000.0, { 0xf64e66c2ed093641, 0xb12af0e3bbcd8e1c } },
        { "core voices", [](Song& s) { benchmarkSong(s, false); }, 1.5, false, 48000.0,
          { 0xe244d7a673307b3d, 0xab4fd8c509e7f4dc } },
        { "full voices", [](Song& s) { benchmarkSong(s, true); }, 1.5, true, 48000.0,
          { 0x4a562b2a50ef52e4, 0x5c534ed32258416c } },
    };
    for (const auto& song : songs)
    {
        Song s(song.rate);
        song.song(s);
        check(song.name, s, song.seconds, song.expected, song.hostPlaying, 128);
    }
}

TEST_F(LongRender, TheBenchmarkPatchesSoundAsRecorded)
{
    for (bool full : { false, true })
    {
        Song s(48000.0);
        benchmarkSong(s, full);
        check(full ? "full voices" : "core voices", s, 1.5,
              full ? Expected { 0x95f92f4a6544d269, 0xe4aaaba4288345df }
                   : Expected { 0x0f4207a4f0e24b15, 0xa22142d1abc9a084 },
              full);
    }
}
} // namespace
