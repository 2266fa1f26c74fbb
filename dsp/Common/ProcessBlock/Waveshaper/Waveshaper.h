#pragma once

#include <cstdint>
#include <memory>

#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

struct WaveshaperParameters
{
    ParameterInput strength;
    ParameterInput sineAmount;
    ParameterInput sineFrequency;
    ParameterInput offset; // percent
};

// Bends a signal through one of thirteen transfer curves, after an optional DC offset and with an
// optional sine ripple of the shaped signal, and can take the resulting DC out with a 20 Hz
// high-pass. The owner sets algorithm, addSine and positiveSigmoid directly. Audio thread only.
class Waveshaper : public MultiChannelProcessBlock<WaveshaperParameters>
{
public:
    enum Algorithm : int32_t
    {
        HardClip = 0,
        SoftClip = 1,
        Tanh = 2,
        Exp = 3,
        Sin = 4,
        PolynomialOrder2 = 5, // Chebyshev T2 to T5
        PolynomialOrder3 = 6,
        PolynomialOrder4 = 7,
        PolynomialOrder5 = 8,
        Sigmoid = 9,
        Pow = 10,
        Asym1 = 11,
        KneedLimiter = 12,
    };

    explicit Waveshaper(bool postFilterEnabled = true);
    ~Waveshaper() override;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    void process(float* buffer, unsigned long frames, unsigned long channel, WaveshaperParameters parameters) override;

    // Settles every channel's post filter on the DC level the current settings give silence, so
    // that a voice starting with an offset curve does not begin with a step. While preparing.
    void prepare(WaveshaperParameters parameters);

    // process and prepare in steps, so that the post filters of many voices run side by side
    // (SignalProcessing::biquadLanes). process: shape, then the post filter's lane over the block
    // (false while it is off), then finishPostFilter. prepare: beginPreparation, then for each
    // channel the lane of preparationFrames samples and finishPreparation.
    void shape(float* buffer, unsigned long frames, WaveshaperParameters parameters);
    bool postFilterLane(float* buffer, unsigned long channel, SignalProcessing::BiquadLane& lane);
    void finishPostFilter(unsigned long channel) noexcept;
    void beginPreparation(WaveshaperParameters parameters);
    SignalProcessing::BiquadLane preparationLane(unsigned long channel);
    void finishPreparation(unsigned long channel) noexcept;
    // 2048 samples put the 20 Hz high-pass within a fraction of a percent of its settled state.
    static constexpr unsigned long preparationFrames = 2048;

    int32_t algorithm = HardClip;
    bool addSine = false;
    bool postFilterOn;
    bool positiveSigmoid = false;

private:
    // The curves, in place; the strength is a constant or a per-sample block.
    void processHardClip(float* x, unsigned long n);
    void processSoftClip(float* x, unsigned long n);
    void processTanh(float* x, unsigned long n, ParameterInput strength);
    void processExp(float* x, unsigned long n, ParameterInput strength);
    void processSin(float* x, unsigned long n);
    void processPolynomialOrder2(float* x, unsigned long n);
    void processPolynomialOrder3(float* x, unsigned long n);
    void processPolynomialOrder4(float* x, unsigned long n);
    void processPolynomialOrder5(float* x, unsigned long n);
    void processSigmoid(float* x, unsigned long n, ParameterInput strength);
    void processPow(float* x, unsigned long n, ParameterInput strength);
    void processAsym1(float* x, unsigned long n, ParameterInput strength);
    void processKneedLimiter(float* x, unsigned long n, ParameterInput strength);
    void processAddSin(float* x, unsigned long n, const WaveshaperParameters& parameters);
    // A ripple of depth 0 adds nothing: the depth is the usual setting, and the ripple costs a sine
    // per sample.
    static bool isSilent(const ParameterInput& amount, unsigned long frames);

    static constexpr int workBufferCount = 6;
    std::unique_ptr<float[]> work[workBufferCount];
    BiquadFilter postFilter;
    float preparationLevel = 0.0f; // what the settings make of silence, the post filter's input
    // The settings and first input values the last level worked out was worked out from.
    struct PreparationKey
    {
        uint32_t settings = 0;
        uint32_t values[4] = {};
    } preparationKey;
    float preparedLevel = 0.0f;
    bool preparationKnown = false;
    // The tanh curve's scale and limit for the last held strength (its bits).
    struct HeldStrength
    {
        uint32_t bits = 0;
        float k = 0.0f, limit = 0.0f;
        bool known = false;
    } heldStrength;
};
