#include "instrument/dsp/FmDSPKernel.h"
#include "support/SoundHash.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KernelRig.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"
#include "instrument/dsp/FmParameterIds.h"
#include "support/AudioChecks.h"

// Long renders of the whole instrument through its public interface (all 11 algorithms, every
// modulation source and slot, drive, filter, the effects, mono and poly play, stealing), checked
// two ways:
//
// - What a listener hears, song by song: clean audio, the level while it plays, the pitch of its
//   notes where they hold still, and silence once every note is let go and the tails have died.
//   These hold whatever the exact samples: a change in the timing of modulation leaves them.
// - Bits: one hash each of the audio and of every display value the editor reads, call by call,
//   so any change to what a listener hears or the editor shows changes a hash. The hashes hold
//   for one vector-maths set (the transcendental kernels round differently on each, see
//   VectorKernels), and are recorded for two: the AVX2 set most processors run, and the SSE2 set
//   that every x86-64 processor runs, forced through the vector layer's dispatch, so the check
//   runs everywhere. (Every other code path keeps the bits of its baseline loops.)
//
// Recording new hashes, after a change that alters the sound on purpose: run
//
//     SPRAX_PRINT_HASHES=1 build/tests/test_instrument_dsp_Kernel --gtest_filter='*LongRender*'
//
// on a processor with AVX2; each set's test prints its whole table, ready to replace the one
// below (a failing comparison prints it too). Listen to the change first: the listener checks
// must still pass.

namespace
{
// One song: the patch, then events at given frames, rendered in calls of changing sizes as a host
// cutting its blocks at note events would. The audio is kept for the listener's checks.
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
        SoundHash audio, display;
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
            keep(frames);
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

    // Lets every key and the pedal go on every channel, as a host's stop does, and plays on for
    // `seconds`: the tails, kept with the song.
    void letGo(double seconds)
    {
        for (uint8_t channel = 0; channel < 16; ++channel)
        {
            rig.midi((uint8_t) (0xb0 | channel), 64, 0);
            rig.midi((uint8_t) (0xb0 | channel), 123, 0);
        }
        for (size_t left = (size_t) (seconds * rig.sampleRate); left > 0;)
        {
            const size_t frames = std::min<size_t>(left, 128);
            rig.kernel.process(frames, 0, 0);
            keep(frames);
            left -= frames;
        }
    }

    size_t frameAt(double seconds) const { return std::min(left.size(), (size_t) (seconds * rig.sampleRate)); }

    KernelRig rig;
    std::vector<float> left, right;

private:
    void keep(size_t frames)
    {
        left.insert(left.end(), rig.scratch[0].begin(), rig.scratch[0].begin() + (long) frames);
        right.insert(right.end(), rig.scratch[1].begin(), rig.scratch[1].begin() + (long) frames);
    }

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

// What a listener hears of a song. Every window is in seconds from its start; the notes are MIDI
// numbers, with whatever the patch adds to them.
// The RMS of the middle signal in dB full scale, in a band of 8 dB around the level the song plays
// at: wide enough for any change in the timing of its modulation, narrow enough for a voice or an
// operator lost or doubled.
struct Level
{
    double from, to;
    double lowest, highest;
};
struct Pitch
{
    double from, to;
    double note;
    int harmonic = 1; // the partial measured, where the fundamental lies too low for the window
};
struct Listening
{
    std::vector<Level> levels;
    std::vector<Pitch> pitches;
    // Seconds after every key and the pedal are let go by which the song has died below -100 dB.
    double silentWithin;
};

struct SongSpec
{
    std::string name;
    std::function<void(Song&)> setUp;
    double seconds;
    bool hostPlaying = false;
    size_t callSize = 0; // 0: calls of changing sizes
    double rate = 48000.0;
    Listening heard = {};
};

// Every song once, as a host cutting its blocks at note events plays it (the times as a host with
// a fixed block), with what a listener hears of it.
const std::vector<SongSpec>& songs()
{
    static const std::vector<SongSpec> list = [] {
        std::vector<SongSpec> l;
        // Each routing's chord of three: the upper two notes' fundamentals stand clear of the
        // fixed-frequency operator's sidebands; the lowest lies too close to them for the window.
        for (int a = 0; a < 11; ++a)
            l.push_back({ "algorithm " + std::to_string(a), [a](Song& s) { algorithmSong(s, a); }, 0.8, false, 0,
                          48000.0, { { { 0.0, 0.5, -22.0, -14.0 } }, { { 0.05, 0.2, 55 }, { 0.05, 0.2, 64 } }, 1.0 } });
        // Bends on every channel, the motion sequencer and glide keep the pitch moving: level only.
        l.push_back({ "modulation", modulationSong, 1.3, false, 0, 48000.0, { { { 0.0, 1.0, -45.0, -37.0 } }, {}, 1.0 } });
        // A synced vibrato of almost a semitone each way under the arpeggio: no steady pitch. The
        // synced delay's echoes take two seconds to die.
        l.push_back({ "synced", syncedSong, 1.4, true, 0, 48000.0, { { { 0.0, 1.2, -25.0, -17.0 } }, {}, 3.0 } });
        // The first note alone before its first echo, then the last over the echoes; reverb and
        // delay tails.
        l.push_back({ "effects", effectsSong, 1.5, false, 0, 44100.0,
                      { { { 0.0, 0.7, -14.0, -6.0 } }, { { 0.02, 0.15, 60 }, { 0.45, 0.7, 67 } }, 2.5 } });
        // The modulation envelope lifts the pitch by 12 x 20 % x 0.85^2 = 1.734 semitones at its
        // sustain, which legato notes keep.
        l.push_back({ "mono", monoSong, 1.2, false, 0, 48000.0,
                      { { { 0.0, 1.0, -25.0, -17.0 } }, { { 0.3, 0.4, 55 + 1.734 }, { 0.45, 0.6, 52 + 1.734 } }, 1.0 } });
        // The chord of fourteen: its lowest and highest notes.
        l.push_back({ "stealing", stealingSong, 1.6, false, 0, 48000.0,
                      { { { 0.0, 1.0, -11.0, -3.0 } }, { { 0.75, 0.95, 45 }, { 0.75, 0.95, 84 } }, 1.5 } });
        // The shaper's intermodulation of each short chord lies within a semitone of its notes:
        // level only.
        l.push_back({ "drive", driveSong, 1.5, false, 0, 48000.0, { { { 0.0, 1.35, -14.5, -6.5 } }, {}, 1.0 } });
        l.push_back({ "times", timesSong, 1.9, false, 128, 48000.0,
                      { { { 0.0, 0.6, -25.0, -17.0 } }, { { 0.15, 0.3, 52 }, { 1.05, 1.2, 64 } }, 1.0 } });
        // Fourteen voices of four carriers at full level: far over full scale, as the benchmark
        // means them to be.
        l.push_back({ "core voices", [](Song& s) { benchmarkSong(s, false); }, 1.5, false, 0, 48000.0,
                      { { { 0.0, 1.5, -0.5, 7.5 } }, { { 0.5, 1.0, 48 }, { 0.5, 1.0, 87 } }, 1.0 } });
        // An LFO, the motion sequencer and the vibrato on the pitch: level only; the effects' tails.
        l.push_back({ "full voices", [](Song& s) { benchmarkSong(s, true); }, 1.5, true, 0, 48000.0,
                      { { { 0.0, 1.5, -8.5, -0.5 } }, {}, 5.0 } });
        return l;
    }();
    return list;
}

double decibels(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

std::vector<float> middle(const Song& s, double from, double to)
{
    const size_t a = s.frameAt(from), b = s.frameAt(to);
    std::vector<float> m(b - a);
    for (size_t i = a; i < b; ++i)
        m[i - a] = 0.5f * (s.left[i] + s.right[i]);
    return m;
}

// The strongest component within a semitone of hz in a window: its distance from hz in cents and
// its amplitude as a share of the window's RMS amplitude.
std::pair<double, double> strongestNear(const Song& s, double from, double to, double hz)
{
    const std::vector<float> m = middle(s, from, to);
    double best = -1.0, at = 0.0;
    for (double cents = -100.0; cents <= 100.0; cents += 2.0)
    {
        const double v = amplitudeAt(m.data(), m.size(), hz * std::pow(2.0, cents / 1200.0), s.rig.sampleRate);
        if (v > best)
        {
            best = v;
            at = cents;
        }
    }
    return { at, best / (rmsOf(m.data(), m.size()) * std::sqrt(2.0)) };
}


// The songs again as a host with a fixed block size plays them: blocks of one length let the
// voices and the display find stretches in which nothing has moved.
std::vector<SongSpec> everyRender()
{
    std::vector<SongSpec> all = songs();
    for (const char* name : { "algorithm 3", "algorithm 10", "modulation", "synced", "effects", "mono", "stealing",
                              "drive", "core voices", "full voices" })
        for (const SongSpec& spec : songs())
            if (spec.name == name)
            {
                SongSpec fixed = spec;
                fixed.name += " in blocks of 128";
                fixed.callSize = 128;
                all.push_back(fixed);
            }
    return all;
}

struct Recorded
{
    const char* song;
    uint64_t audio, display;
};

// The AVX2 set's hashes.
const std::vector<Recorded> avx2Hashes {
    { "algorithm 0", 0x62c850cf55cfa05d, 0xfde3c6e126291a8b },
    { "algorithm 1", 0x3924da7eab6d0c55, 0xea5d706aa2686f75 },
    { "algorithm 2", 0x7eb902e07488ba8d, 0x7f9f014e42a90e6a },
    { "algorithm 3", 0x108d790e78f958c5, 0x4d3f82b7afc8b8fd },
    { "algorithm 4", 0xd13659397013e4cd, 0x0871e317c88d0f88 },
    { "algorithm 5", 0x992711dda39fe345, 0xa04f8a37e5edfcc2 },
    { "algorithm 6", 0x00770c5d96b70cc1, 0xf72d4ca5f2a6b89c },
    { "algorithm 7", 0x7806ca4f3cbcf8e1, 0xa7d299e5c55e2204 },
    { "algorithm 8", 0xdd811542cb8b1ab9, 0x847626c43fbc5915 },
    { "algorithm 9", 0x6dfc66694f209e31, 0x4b1f0e149ccc3256 },
    { "algorithm 10", 0xe51bc14cc1ffc371, 0x6da81f3aeed891a3 },
    { "modulation", 0xa26f4551af5fc847, 0xc6d0456c7d317f4a },
    { "synced", 0xb5f448e5c7973f8c, 0x947c1b7ea56565ce },
    { "effects", 0x38a2b8c6b5178dfb, 0x1f2e5f62695fff86 },
    { "mono", 0x47217c5bf868b87d, 0x99ac995b65d78cb0 },
    { "stealing", 0x01f08fe7d1affa39, 0xd045359f783dd4f6 },
    { "drive", 0xc52230e9426df4e9, 0xba97c88b30046592 },
    { "times", 0x6789fe8d3a598681, 0x2809aac0f26b6ce7 },
    { "core voices", 0x0f4207a4f0e24b15, 0xa22142d1abc9a084 },
    { "full voices", 0xb925337076dedafa, 0x1440305d2aae121c },
    { "algorithm 3 in blocks of 128", 0xd6d8a7eb9844ff05, 0xb439300e4c905808 },
    { "algorithm 10 in blocks of 128", 0x5db4b4df7cc85a31, 0x861c58edf377b07c },
    { "modulation in blocks of 128", 0xe21f466b79ccd931, 0x9f6f70fa267d6173 },
    { "synced in blocks of 128", 0x0824774516e5aa80, 0x2f9b958642e0b894 },
    { "effects in blocks of 128", 0x249eb5ea23b86cfc, 0x9573fe0ca73db6e7 },
    { "mono in blocks of 128", 0x7d203922f257f159, 0x97da477f454dffdc },
    { "stealing in blocks of 128", 0xcb18e8faa1a48561, 0xa81532971703c0c1 },
    { "drive in blocks of 128", 0x44ccdb3e5ac1480d, 0xb12af0e3bbcd8e1c },
    { "core voices in blocks of 128", 0xe244d7a673307b3d, 0xab4fd8c509e7f4dc },
    { "full voices in blocks of 128", 0x4a562b2a50ef52e4, 0x5c534ed32258416c },
};

// The SSE2 set's hashes.
const std::vector<Recorded> sse2Hashes {
    { "algorithm 0", 0x62c850cf55cfa05d, 0xd016acc9bd15e07a },
    { "algorithm 1", 0x3924da7eab6d0c55, 0xacb77066ba764ad8 },
    { "algorithm 2", 0x7eb902e07488ba8d, 0x5a31342c42caa0e7 },
    { "algorithm 3", 0x108d790e78f958c5, 0xb5ff47c718c1e454 },
    { "algorithm 4", 0xd13659397013e4cd, 0x7d887d6fd9d66f65 },
    { "algorithm 5", 0x992711dda39fe345, 0x69739b4d78d4849f },
    { "algorithm 6", 0x00770c5d96b70cc1, 0x3e95d363737f2bd5 },
    { "algorithm 7", 0x7806ca4f3cbcf8e1, 0x5a84760e1873bfa9 },
    { "algorithm 8", 0xdd811542cb8b1ab9, 0x43d0c4cf711fa48c },
    { "algorithm 9", 0x6dfc66694f209e31, 0x121c5a36958f484f },
    { "algorithm 10", 0xe51bc14cc1ffc371, 0x4bc44f282b6e571e },
    { "modulation", 0xa26f4551af5fc847, 0x45813a30c0c58432 },
    { "synced", 0xb5f448e5c7973f8c, 0x947c1b7ea56565ce },
    { "effects", 0x38a2b8c6b5178dfb, 0x1f2e5f62695fff86 },
    { "mono", 0x47217c5bf868b87d, 0x99ac995b65d78cb0 },
    { "stealing", 0x01f08fe7d1affa39, 0xd045359f783dd4f6 },
    { "drive", 0xc52230e9426df4e9, 0x5baefe4ff3f84076 },
    { "times", 0x2adf440c0074a31d, 0x66bd359b8e4e8161 },
    { "core voices", 0x0f4207a4f0e24b15, 0xa22142d1abc9a084 },
    { "full voices", 0xb925337076dedafa, 0x809bb81f21a8fc00 },
    { "algorithm 3 in blocks of 128", 0xd6d8a7eb9844ff05, 0x171d2efc4b83c67d },
    { "algorithm 10 in blocks of 128", 0x5db4b4df7cc85a31, 0x88dc5a11ec67dee5 },
    { "modulation in blocks of 128", 0xe21f466b79ccd931, 0xd450c6066196ae93 },
    { "synced in blocks of 128", 0x0824774516e5aa80, 0x2f9b958642e0b894 },
    { "effects in blocks of 128", 0x249eb5ea23b86cfc, 0x9573fe0ca73db6e7 },
    { "mono in blocks of 128", 0x7d203922f257f159, 0x97da477f454dffdc },
    { "stealing in blocks of 128", 0xcb18e8faa1a48561, 0x3a1a848e10893cfe },
    { "drive in blocks of 128", 0x44ccdb3e5ac1480d, 0x58f3c0f33342aa48 },
    { "core voices in blocks of 128", 0xe244d7a673307b3d, 0xab4fd8c509e7f4dc },
    { "full voices in blocks of 128", 0x4a562b2a50ef52e4, 0x840a50764403fcb0 },
};

// Every later call of the vector layer runs the set, until the scope ends.
class UsingSet
{
public:
    explicit UsingSet(const VectorKernels* set) { VectorKernels::use(set); }
    ~UsingSet() { VectorKernels::use(nullptr); }
    UsingSet(const UsingSet&) = delete;
    UsingSet& operator=(const UsingSet&) = delete;
};

class LongRenderBits : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST(LongRender, EverySongSoundsAsAListenerExpects)
{
    for (const SongSpec& spec : songs())
    {
        SCOPED_TRACE(spec.name);
        Song s(spec.rate);
        spec.setUp(s);
        s.play(spec.seconds, spec.hostPlaying, spec.callSize);
        const size_t end = s.left.size();
        s.letGo(spec.heard.silentWithin + 0.25);

        EXPECT_TRUE(isCleanAudio(s.left.data(), s.left.size()));
        EXPECT_TRUE(isCleanAudio(s.right.data(), s.right.size()));
        for (const Level& level : spec.heard.levels)
        {
            const std::vector<float> m = middle(s, level.from, level.to);
            const double db = decibels(rmsOf(m.data(), m.size()));
            EXPECT_GE(db, level.lowest) << level.from << " to " << level.to << " s";
            EXPECT_LE(db, level.highest) << level.from << " to " << level.to << " s";
        }
        // The note's partial is there, within a quarter of a semitone of where it belongs: a
        // mistuned or transposed note puts its strongest nearby component elsewhere.
        for (const Pitch& pitch : spec.heard.pitches)
        {
            const auto [cents, share] = strongestNear(s, pitch.from, pitch.to, pitch.harmonic * noteFrequency(pitch.note));
            EXPECT_LE(std::fabs(cents), 25.0) << "note " << pitch.note << " from " << pitch.from << " s";
            EXPECT_GE(share, 0.05) << "note " << pitch.note << " from " << pitch.from << " s";
        }
        const size_t quiet = end + (size_t) (spec.heard.silentWithin * spec.rate);
        ASSERT_LT(quiet, s.left.size());
        EXPECT_LT(std::max(peakOf(s.left.data() + quiet, s.left.size() - quiet),
                           peakOf(s.right.data() + quiet, s.right.size() - quiet)),
                  1e-5f)
            << "silent " << spec.heard.silentWithin << " s after every key is let go";
    }
}

TEST_P(LongRenderBits, EverySongKeepsTheRecordedBitsOfThisVectorSet)
{
    const std::string setName = GetParam();
    const VectorKernels* set = setName == "avx2" ? VectorKernels::avx2() : VectorKernels::sse2();
    if (set == nullptr)
        GTEST_SKIP() << "this processor does not run the " << setName << " set";
    const std::vector<Recorded>& recorded = setName == "avx2" ? avx2Hashes : sse2Hashes;

    const UsingSet using_(set);
    ASSERT_STREQ(VectorKernels::active().name, setName.c_str());
    std::string table;
    bool allAsRecorded = true;
    const std::vector<SongSpec> renders = everyRender();
    for (const SongSpec& spec : renders)
    {
        Song s(spec.rate);
        spec.setUp(s);
        const auto [audio, display] = s.play(spec.seconds, spec.hostPlaying, spec.callSize);
        char row[160];
        std::snprintf(row, sizeof row, "    { \"%s\", 0x%016" PRIx64 ", 0x%016" PRIx64 " },\n", spec.name.c_str(), audio,
                      display);
        table += row;
        const auto entry = std::find_if(recorded.begin(), recorded.end(),
                                        [&](const Recorded& r) { return spec.name == r.song; });
        const bool asRecorded = entry != recorded.end() && entry->audio == audio && entry->display == display;
        EXPECT_TRUE(asRecorded) << spec.name << (entry == recorded.end() ? ": no hashes recorded" : ": other bits");
        allAsRecorded = allAsRecorded && asRecorded;
    }
    EXPECT_EQ(recorded.size(), renders.size()) << "one entry per render";
    if (!allAsRecorded || std::getenv("SPRAX_PRINT_HASHES") != nullptr)
        std::printf("The %s set's hashes:\n%s", setName.c_str(), table.c_str());
}

INSTANTIATE_TEST_SUITE_P(Sets, LongRenderBits, ::testing::Values("avx2", "sse2"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
