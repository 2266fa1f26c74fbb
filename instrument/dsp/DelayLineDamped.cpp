#include "instrument/dsp/DelayLineDamped.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

DelayLineDamped::DelayLineDamped(float longestDelayMs)
    : DelayLine(longestDelayMs), dampingQ(new float[SP::maxFrames]), dampingWork(new float[SP::maxFrames]()),
      dampingCutoff(new float[SP::maxFrames]), dampingAmount(new float[SP::maxFrames]())
{
    SP::fill(dampingQ.get(), -3.0f, SP::maxFrames);
    SP::fill(dampingCutoff.get(), 3000.0f, SP::maxFrames);
}

DelayLineDamped::~DelayLineDamped() = default;

void DelayLineDamped::init(int numChannels, double newSampleRate)
{
    DelayLine::init(numChannels, newSampleRate);
    dampingFilter.init(numChannels, newSampleRate);
    SP::clear(dampingWork.get(), SP::maxFrames);
    SP::clear(dampingCutoff.get(), SP::maxFrames);
    SP::clear(dampingAmount.get(), SP::maxFrames);
    // One design per call: the owner hands the line chunks, so that is one per chunk.
    dampingFilter.controlBlockSize = SP::maxFrames;
}

void DelayLineDamped::clear()
{
    DelayLine::clear();
    dampingFilter.clear();
}

BiquadFilterParameters DelayLineDamped::design(const float* cutoff) const noexcept
{
    // The resonance block holds one value throughout: any stretch of it serves.
    return { ParameterInput::fromBuffer(cutoff), ParameterInput::fromBuffer(dampingQ.get()), ParameterInput::fromBuffer(nullptr) };
}

void DelayLineDamped::preFeedbackProcess(float* x, unsigned long frames, unsigned long channel, unsigned long offset)
{
    float* low = dampingWork.get();
    SP::copy(x, low, frames);
    dampingFilter.process(low, frames, channel, design(dampingCutoff.get() + offset));
    SP::sub(low, x, low, frames);
    SP::mul_add(dampingAmount.get() + offset, low, x, x, frames);
}

bool DelayLineDamped::lowPassLane(const float* x, float* low, unsigned long frames, const float* cutoff,
                                  SignalProcessing::BiquadLane& lane)
{
    // The gliding form even where the design holds: it cleans the histories where process would,
    // at the end of every control block, also inside the call. One held design over the whole call
    // is given as such, so that the lane runs with other lanes of held designs.
    if (!dampingFilter.glidingLaneOf(x, low, frames, 0, design(cutoff), lane))
        return false;
    if (lane.segments[0].end == frames && !lane.segments[0].gliding)
    {
        lane.coefficients = lane.segments[0].from;
        lane.segments = nullptr;
    }
    return true;
}

void DelayLineDamped::lowPass(float* low, unsigned long frames, const float* cutoff)
{
    dampingFilter.process(low, frames, 0, design(cutoff));
}
