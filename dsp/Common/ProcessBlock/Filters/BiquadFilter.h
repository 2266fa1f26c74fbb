#pragma once

#include <vector>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

// Frequency in Hz, resonance in dB (the shelf gain of the shelves), gain in dB (the peak's).
struct BiquadFilterParameters
{
    ParameterInput frequency;
    ParameterInput resonance;
    ParameterInput gain;
};

// One or more identical biquad sections in series on every channel. With a per-sample frequency
// and resonance the design follows them every controlBlockSize samples; otherwise once per call.
// Audio thread only, after init.
class BiquadFilter : public MultiChannelProcessBlock<BiquadFilterParameters>
{
public:
    explicit BiquadFilter(BiquadFilterType type = BiquadFilterType::LowPass, int order = 1, int maxOrder = 1);
    ~BiquadFilter() override;
    BiquadFilter(const BiquadFilter&) = delete;
    BiquadFilter& operator=(const BiquadFilter&) = delete;

    // Allocates the sections' histories (channels x maxOrder), so it belongs to preparation.
    void init(int numChannels, double newSampleRate) override;
    void clear() override;

    // A new type starts from silence.
    void setType(BiquadFilterType newType);
    // Sections switched off are cleared, so switching them on again starts from silence.
    void setOrder(int newOrder);

    BiquadFilterType getType() const noexcept { return type; }
    int getOrder() const noexcept { return order; }
    int getMaxOrder() const noexcept { return maxOrder; }
    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

    void process(float* buffer, unsigned long frames, unsigned long channel, BiquadFilterParameters parameters) override;
    // The same with plain blocks; a null block reads as 0.
    void process(float* buffer, unsigned long frames, unsigned long channel, const float* frequency,
                 const float* resonance, const float* gain);

    // process in steps, so that the filters of many voices run side by side
    // (SignalProcessing::biquadLanes): the length of the parts process designs once each; for one
    // part, the design and the lane of the channel's sections (false where the order is 0 or
    // above 2); after the lane has run, finishLane.
    unsigned long partLength(const BiquadFilterParameters& parameters, unsigned long frames) const noexcept;
    bool laneOf(const float* in, float* out, unsigned long channel, float frequency, float resonance, float gain,
                SignalProcessing::BiquadLane& lane);
    void finishLane(unsigned long channel) noexcept;

private:
    void processFilter(float* buffer, unsigned long frames, unsigned long channel, float frequency, float resonance,
                       float gain);
    void design(float frequency, float resonance, float gain) noexcept;
    void clearSections(int fromSection, int toSection);
    void destroyStates();

    // Section s of channel c lives at c + channels * s.
    std::vector<AccelerateBiquadState*> states;
    BiquadFilterType type;
    int order;
    int maxOrder;
    float lastFrequency = 0.0f;
    float lastResonance = 0.0f;
    float lastGain = 0.0f;
    bool dirty = false;
    BiquadFilterType lastType = BiquadFilterType::LowPass;
    BiquadCoefficients coefficients;
    float vectorCoefficients[5] = {}; // b0, b1, b2, a1, a2 as the vector biquad takes them
};
