#pragma once

#include <array>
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
// and resonance the design follows them every controlBlockSize samples of each channel's running
// signal, wherever the calls begin and end, and each new design is reached by a glide over the
// next control block rather than a jump; otherwise the design is taken once per call.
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
    // The channel's next sample takes a new design and begins a new control block: a note
    // starts there. Forgetting the design too makes the new one take over at once instead of
    // being glided to from the last (the channel has fallen silent).
    void restartControl(unsigned long channel, bool forgetDesign = false) noexcept;
    // How many of the channel's next samples run before it takes its next design (0: it takes one
    // at the next sample). With per-sample parameters a call reads them there and every
    // controlBlockSize samples after, and nowhere else.
    unsigned long samplesBeforeDesign(unsigned long channel) const noexcept
    {
        return channel < designs.size() ? designs[channel].untilNextDesign : 0;
    }
    // Puts the channel's sections where a constant `input` would have left them under the design
    // for `parameters`, so that the next samples of that input pass without a transient.
    void settle(unsigned long channel, float input, BiquadFilterParameters parameters);

    BiquadFilterType getType() const noexcept { return type; }
    int getOrder() const noexcept { return order; }
    int getMaxOrder() const noexcept { return maxOrder; }
    const BiquadCoefficients& getCoefficients() const noexcept { return coefficients; }

    void process(float* buffer, unsigned long frames, unsigned long channel, BiquadFilterParameters parameters) override;
    // The same with plain blocks; a null block reads as 0.
    void process(float* buffer, unsigned long frames, unsigned long channel, const float* frequency,
                 const float* resonance, const float* gain);

    // process as a lane, so that the filters of many voices run side by side
    // (SignalProcessing::biquadLanes); after the lane has run, finishLane. laneOf: a call of one
    // design (frequency, resonance and gain given as values); false where the order is 0 or above
    // 2. steadyLaneOf: a call of any parameters that runs under one design without a glide;
    // false where it does not (or the order is 0 or above 2), and process then filters the call.
    bool laneOf(const float* in, float* out, unsigned long channel, float frequency, float resonance, float gain,
                SignalProcessing::BiquadLane& lane);
    bool steadyLaneOf(const float* in, float* out, unsigned long frames, unsigned long channel,
                      const BiquadFilterParameters& parameters, SignalProcessing::BiquadLane& lane);
    // glidingLaneOf: any call of per-sample frequency and resonance, its designs and glides as
    // stretches of the lane (SignalProcessing::BiquadLane::segments); false where the order is 0 or
    // above 2, or the call has more control blocks than the lane holds, and process then filters
    // the call. The lane's stretches hold until the next call for the channel.
    bool glidingLaneOf(const float* in, float* out, unsigned long frames, unsigned long channel,
                       const BiquadFilterParameters& parameters, SignalProcessing::BiquadLane& lane);
    void finishLane(unsigned long channel) noexcept;

private:
    // Where a channel stands: its own design and control block, since a channel may still run a
    // control block begun in an earlier call while another has moved on to the next design.
    struct ChannelDesign
    {
        float target[5] = {}; // b0, b1, b2, a1, a2 as the vector biquad takes them
        float from[5] = {};   // where the glide towards target began
        float step[5] = {};
        unsigned long glideLength = 0;
        unsigned long glided = 0; // samples of the glide already run; at glideLength, target rules
        float frequency = 0.0f;
        float resonance = 0.0f;
        float gain = 0.0f;
        BiquadFilterType type = BiquadFilterType::LowPass;
        bool valid = false;
        unsigned long untilNextDesign = 0; // samples left in the current control block
    };

    // Designs for the inputs unless the channel's target already answers them.
    void design(ChannelDesign& d, float frequency, float resonance, float gain);
    // A new design at a control block's start, glided to from the coefficients in use.
    void designAndGlide(ChannelDesign& d, float frequency, float resonance, float gain);
    void processFilter(float* buffer, unsigned long frames, unsigned long channel, ChannelDesign& d);
    bool fillLane(const float* in, float* out, unsigned long channel, const ChannelDesign& d,
                  SignalProcessing::BiquadLane& lane) const noexcept;
    void clearSections(int fromSection, int toSection);
    void destroyStates();

    // Section s of channel c lives at c + channels * s.
    std::vector<AccelerateBiquadState*> states;
    // Per channel, the stretches of its gliding lane: a glide and a held design per control block.
    static constexpr size_t glideSegmentCapacity = 16;
    std::vector<std::array<SignalProcessing::GlideSegment, glideSegmentCapacity>> glideSegments;
    std::vector<ChannelDesign> designs;
    BiquadFilterType type;
    int order;
    int maxOrder;
    BiquadCoefficients coefficients; // the latest design of any channel
};
