#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/Common/DSPKernel.h"
#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Synths/MPEBuffers.h"
#include "instrument/dsp/FmMonoSynth.h"
#include "instrument/dsp/FmParameterList.h"

// Catalogue ids of the parameters the voice tests and the voice benchmark set by name.
namespace VoiceParameterIds
{
enum Id : int32_t
{
    VelocityFiltersLevel = 8,
    Operator1Mode = 30,
    Operator1Coarse = 31,
    Operator1Fine = 32,
    Operator1FixedFrequency = 33,
    Operator1Velocity = 35,
    Operator1Volume = 36,
    Operator1AmpAttack = 37,
    Operator1AmpDecay = 38,
    Operator1AmpSustain = 39,
    Operator1AmpRelease = 40,
    Operator2Volume = 47,
    Operator2AmpRelease = 51,
    Operator3Volume = 58,
    Operator4Volume = 69,
    Operator4AmpRelease = 73,
    Feedback = 74,
    Algorithm = 75,
    TimeRatio = 76,
    WaveshaperState = 80,
    Drive = 81,
    WaveshaperBlend = 82,
    WaveshaperAlgorithm = 83,
    FilterState = 89,
    FilterType = 90,
    FilterCutoff = 91,
    FilterResonance = 92,
    DoubleFilter = 95,
    FilterAttack = 96,
    FilterDecay = 97,
    FilterRelease = 99,
    Lfo1FreeRate = 103,
    Lfo1Waveform = 104,
    Lfo2FreeRate = 113,
    Lfo2Waveform = 114,
    EnvelopeAttack = 120,
    EnvelopeDecay = 121,
    EnvelopeRelease = 123,
};
} // namespace VoiceParameterIds

// One voice played the way the voice manager plays it (the voice benchmark uses it too), on the real catalogue: parameters are
// set through the kernel's conversions and reach the voice as per-block buffers (per-voice copies
// for the modulated ones), unsmoothed settings reach it as the kernel applies them, and notes
// arrive as queued events.
class VoiceRig : public DSPKernel
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr size_t voiceCount = 14;

    // The parameters the instrument modulates per voice.
    static std::vector<ParameterElement> modulatedParameters()
    {
        const int64_t ids[] = { 7,  74, 75, 76, 31, 32, 33, 34, 36, 37, 38, 40, 42, 43, 44,  45,  47,  48,  49,  51,
                                53, 54, 55, 56, 58, 59, 60, 62, 64, 65, 66, 67, 69, 70, 71,  73,  81,  82,  88,  86,
                                87, 85, 91, 92, 96, 97, 99, 120, 121, 123, 125, 127, 113, 111, 119, 117, 103, 101, 107, 109 };
        std::vector<ParameterElement> elements;
        for (int64_t id : ids)
            elements.push_back({ id, true });
        return elements;
    }

    VoiceRig()
    {
        allocParameters(std::make_unique<FmParameterList>());
        buffers.reserveIds(FmParameterList::idCount);
        buffers.setModulatedParameters(modulatedParameters(), voiceCount);
        voice.initBuffers(0, &buffers);
        voice.setParameterList(getParameters());
        modWheel.assign(4096, 0.0f);
        motion.assign(4096, 0.0f);
        initParameters();
    }

    // Parameters set before prepare jump to their values; afterwards they ramp.
    void prepare()
    {
        init(2, sampleRate);
        mpe.init(sampleRate);
        voice.mpeBuffers = &mpe;
        voice.init(1, sampleRate);
    }

    void clear() override { voice.clear(); }

    // What the instrument's kernel does with the unsmoothed parameters, for one voice.
    void updateParameter(int32_t id, float value) override
    {
        const bool on = KrelixDSP::roundToInt(value) != 0;
        const int32_t slot = FmMonoSynth::slotForSelector(id);
        if (slot >= 0)
            voice.setDestination((size_t) slot, value);
        switch (id)
        {
            case 8: voice.filterVelocity.amount = value; break;
            case 9: voice.envelopeVelocity.amount = value; break;
            case 35: voice.setOperatorVelocityAmount(0, value); break;
            case 46: voice.setOperatorVelocityAmount(1, value); break;
            case 57: voice.setOperatorVelocityAmount(2, value); break;
            case 68: voice.setOperatorVelocityAmount(3, value); break;
            case 30: voice.getGenerator().getOperator(0).fixed = on; break;
            case 41: voice.getGenerator().getOperator(1).fixed = on; break;
            case 52: voice.getGenerator().getOperator(2).fixed = on; break;
            case 63: voice.getGenerator().getOperator(3).fixed = on; break;
            case 80: voice.getDriveStage().on = on; break;
            case 83: voice.getDriveStage().setAlgorithm(value); break;
            case 89: voice.getFilterStage().setFilterState(on); break;
            case 90: voice.getFilterStage().setFilterType(KrelixDSP::roundToInt(value)); break;
            case 95: voice.getFilterStage().setFilterOrder(KrelixDSP::roundToInt(value) == 1 ? 2 : 1); break;
            case 100: voice.getLfo(0).mode = KrelixDSP::roundToInt(value); break;
            case 110: voice.getLfo(1).mode = KrelixDSP::roundToInt(value); break;
            case 104: voice.getLfo(0).shape = (value >= 1.0f && value <= 5.0f) ? (int32_t) value : 0; break;
            case 114: voice.getLfo(1).shape = (value >= 1.0f && value <= 5.0f) ? (int32_t) value : 0; break;
            default: break;
        }
    }

    void set(int32_t id, float uiValue) { setParameter(id, uiValue); }

    // A note-on queued at offset samples into the next block, as the voice manager hands it over.
    void noteOn(uint32_t note, uint32_t velocity, int64_t offset = 0, uint32_t channel = 0, int64_t stamp = -1)
    {
        Note n;
        n.note = note;
        n.velocity = velocity;
        n.channel = channel;
        n.offset = offset;
        n.order = stamp >= 0 ? stamp : ++lastStamp;
        voice.currentNote = n;
        voice.mpeChannel = channel;
        voice.pushEvent(n);
    }

    void noteOff(int64_t offset = 0)
    {
        voice.currentNote.offset = offset;
        voice.releaseNote(false);
    }

    // Called after the block's buffers are checked out, before the voice renders.
    std::function<void(size_t frames)> beforeVoice;
    // Called once the voice has rendered the block.
    std::function<void(size_t frames)> afterVoice;

    // One block of frames samples into left and right; returns whether the voice computed.
    bool renderBlock(float* left, float* right, size_t frames)
    {
        KrelixDSP::ScopedFlushDenormals flush;
        prepareBlock(frames);
        return renderVoice(left, right, frames);
    }

    // The kernel's part of a block, which all voices share: hand-overs, ramps, buffers.
    void prepareBlock(size_t frames)
    {
        DSPKernel::process(frames, 0, 0);
        getParameters()->checkOutBuffers(frames, buffers);
        if (beforeVoice)
            beforeVoice(frames);
    }

    // The voice manager's part for this voice, then its output on both channels.
    bool renderVoice(float* left, float* right, size_t frames)
    {
        voice.glideTime = buffers.getBuffer(0, 4);
        mpe.beginBlock(frames);
        voice.computing = voice.checkIsComputing();
        std::fill(voice.getRetriggerBlock(), voice.getRetriggerBlock() + frames, 0.0f);
        if (voice.computing)
            voice.preProcessNotesBuffer(frames);

        if (!voice.computing && !firstVoice)
        {
            std::fill(left, left + frames, 0.0f);
            std::fill(right, right + frames, 0.0f);
            return false;
        }
        voice.vibratoBlock = vibrato.empty() ? nullptr : vibrato.data();
        voice.modWheelBlock = modWheel.data();
        voice.motionBlock = motion.data();
        voice.getVolumeAndPan().reset((unsigned long) frames);
        voice.preProcessModulations(frames);
        voice.processLfo(0, frames, nullptr);
        voice.processLfo(1, frames, nullptr);
        voice.preProcess(frames);
        if (afterVoice)
            afterVoice(frames);

        if (voice.computing)
        {
            voice.process(left, frames, 0);
            voice.process(right, frames, 1);
        }
        else
        {
            std::fill(left, left + frames, 0.0f);
            std::fill(right, right + frames, 0.0f);
        }
        return voice.computing;
    }

    // frames samples in blocks of blockSize; the left channel (the voice is centred by default).
    std::vector<float> render(size_t frames, size_t blockSize = 128)
    {
        std::vector<float> left(frames), right(frames);
        for (size_t at = 0; at < frames; at += blockSize)
        {
            const size_t n = std::min(blockSize, frames - at);
            renderBlock(left.data() + at, right.data() + at, n);
        }
        lastRight = right;
        return left;
    }

    float* block(size_t id) { return buffers.getBuffer(0, id); }

    FmMonoSynth voice;
    ParameterBufferList buffers;
    MPEBuffers mpe;
    std::vector<float> modWheel;
    std::vector<float> motion;
    std::vector<float> vibrato; // empty: no vibrato block
    std::vector<float> lastRight;
    // The voice manager prepares the first voice in every block, the others only while computing.
    bool firstVoice = true;
    int64_t lastStamp = 1000;
};

// Amplitude of the component at hz in x (a Goertzel filter under a Hann window, scaled so a
// steady sine of amplitude a reads a).
inline double amplitudeAt(const float* x, size_t n, double hz, double rate = VoiceRig::sampleRate)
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
