#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "dsp/Instrument/BufferList.h"
#include "instrument/dsp/FmDSPKernel.h"

// The instrument as a host drives it, without a host: MIDI in, parameters set, stereo audio out
// in sub-blocks. The probe patch leaves operator 1 alone in algorithm 0, so a note is one clean
// cosine at its pitch, held at the envelope's squared sustain.
class KernelRig
{
public:
    enum Id : int32_t
    {
        Volume = 0,
        Peak = 1,
        PolyMode = 2,
        PitchBend = 3,
        Glide = 4,
        Retrigger = 5,
        ModWheelDestination1 = 10,
        ModWheelAmount1 = 11,
        ModWheelDestination2 = 12,
        ModWheelAmount2 = 13,
        ArpeggiatorState = 22,
        ArpeggiatorSyncMode = 23,
        ArpeggiatorSyncRate = 24,
        ArpeggiatorFreeRate = 25,
        ArpeggiatorPlayMode = 26,
        ArpeggiatorOctaveRange = 27,
        ArpeggiatorGate = 28,
        Operator1Mode = 30,
        Operator1AmpAttack = 37,
        Operator1AmpDecay = 38,
        Operator1AmpSustain = 39,
        Operator1AmpRelease = 40,
        Operator2Mode = 41,
        Operator2Volume = 47,
        Operator3Mode = 52,
        Operator3Volume = 58,
        Operator4Volume = 69,
        Feedback = 74,
        Algorithm = 75,
        Octave = 77,
        Tune = 78,
        Fine = 79,
        WaveshaperState = 80,
        Drive = 81,
        WaveshaperAlgorithm = 83,
        WaveshaperOffset = 88,
        FilterState = 89,
        FilterType = 90,
        FilterCutoff = 91,
        FilterResonance = 92,
        FilterEnvelope = 93,
        FilterKeyboard = 94,
        DoubleFilter = 95,
        Lfo1Meter = 105,
        Lfo1Waveform = 104,
        MotionSeqState = 128,
        MotionSeqMode = 129,
        MotionSeqLength = 130,
        MotionSeqDispatch = 132,
        MotionSeqCurrentStep = 153,
        MotionSeqDestination1 = 154,
        MotionSeqAmount1 = 155,
        MotionSeqStep01 = 137,
        ChorusState = 158,
        ChorusMix = 163,
        TremoloState = 164,
        DelayState = 167,
        DelayPingPong = 168,
        DelaySyncMode = 169,
        ReverbState = 177,
        ReverbMix = 182,
    };

    static constexpr double defaultRate = 44100.0;
    // Operator 1 alone at full level, after the output chain: 0.4 x 0.501 x 0.85^2.
    static constexpr float probeLevel = 0.4f * 0.501f * 0.85f * 0.85f;

    // The settings are in place from the first sample, as a restored state is.
    explicit KernelRig(double rate = defaultRate, int32_t channels = 2, bool probe = true,
                       const std::vector<std::pair<Id, float>>& settings = {})
        : sampleRate(rate)
    {
        if (probe)
        {
            set(Operator2Volume, -90.0f);
            set(Operator3Volume, -90.0f);
            set(Operator4Volume, -90.0f);
        }
        for (const auto& [id, value] : settings)
            set(id, value);
        kernel.init(channels, rate);
        kernel.setup();
        for (auto& c : scratch)
            c.assign(4096, 0.0f);
        for (size_t c = 0; c < (size_t) channels && c < BufferList::capacity; ++c)
            outputs.channels[c] = scratch[c].data();
        kernel.setBuffers(&outputs);
    }

    // Before the first render a value jumps; afterwards it ramps over the kernel's ramp length.
    void set(int32_t id, float value) { kernel.setParameter(id, value); }

    void midi(uint8_t status, uint8_t a, uint8_t b)
    {
        const uint8_t bytes[3] = { status, a, b };
        kernel.handleMIDIEvent(bytes, 3, ++clock, 0);
    }
    void noteOn(uint8_t note, uint8_t velocity = 100, uint8_t channel = 0) { midi(0x90 | channel, note, velocity); }
    void noteOff(uint8_t note, uint8_t channel = 0) { midi(0x80 | channel, note, 0); }

    // frames samples in calls of blockSize, appended to left and right.
    void render(size_t frames, size_t blockSize = 128)
    {
        for (size_t at = 0; at < frames; at += blockSize)
        {
            const size_t n = std::min(blockSize, frames - at);
            kernel.process(n, 0, 0);
            for (size_t c = 0; c < BufferList::capacity; ++c)
                if (outputs.channels[c] != nullptr)
                    out[c].insert(out[c].end(), scratch[c].begin(), scratch[c].begin() + (long) n);
        }
    }

    // Number of voices rendering in the last call.
    size_t computingVoices()
    {
        size_t n = 0;
        for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
            n += kernel.getVoiceManager().getVoice(i).computing ? 1 : 0;
        return n;
    }

    const std::vector<float>& left() const { return out[0]; }
    const std::vector<float>& right() const { return out[1]; }
    size_t size() const { return out[0].size(); }
    void forget()
    {
        out[0].clear();
        out[1].clear();
    }

    FmDSPKernel kernel;
    double sampleRate;
    BufferList outputs;
    std::vector<float> scratch[BufferList::capacity];
    std::vector<float> out[BufferList::capacity];
    int64_t clock = 0;
};

// Frequency of the note n in this tuning.
inline double noteFrequency(double n) { return 8.17579937 * std::exp(0.0577622652 * n); }

// Amplitude of the component at hz in x (a Goertzel filter under a Hann window, scaled so a steady
// sine of amplitude a reads a).
inline double amplitudeAt(const float* x, size_t n, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * (double) i / (double) (n - 1));
        re += window * x[i] * std::cos(w * (double) i);
        im -= window * x[i] * std::sin(w * (double) i);
        windowSum += window;
    }
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}
