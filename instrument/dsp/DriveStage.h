#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Mix/Gain.h"
#include "dsp/Common/ProcessBlock/Waveshaper/Waveshaper.h"
#include "instrument/dsp/DryWet.h"

// A voice's drive: a driven copy of the voice (gain, waveshaper curve, tanh saturation) blended
// back with the clean signal. Audio thread only, after init.
class DriveStage
{
public:
    // The curves "WaveshaperAlgorithm" offers, 0 to 8; the waveshaper has more.
    static constexpr int32_t lastAlgorithm = Waveshaper::PolynomialOrder5;

    DriveStage();
    virtual ~DriveStage();

    // The voice renders mono.
    void init(double sampleRate);
    // The waveshaper's history silent, to be settled again before the next driven block.
    void clear() noexcept;

    // The curve a parameter value selects: rounded and kept to the offered curves, whatever
    // arrives. A new curve clears the waveshaper's filter history. Returns whether it changed.
    bool setAlgorithm(float value) noexcept;
    int32_t getAlgorithm() const noexcept { return waveshaper->algorithm; }

    // Replaces frames samples of out with the blend of out (dry) and its driven copy (wet). Does
    // nothing while the stage is off. drive: decibels; blend: percent wet.
    void process(float* out, unsigned long frames, const float* drive, WaveshaperParameters shape, const float* blend);
    // The same with inputs that may be marked held (ParameterInput::held).
    void process(float* out, unsigned long frames, ParameterInput drive, WaveshaperParameters shape,
                 ParameterInput blend);

    // process in steps, so that the waveshapers' post filters of many voices run side by side
    // (SignalProcessing::biquadLanes): begin answers whether the stage is on; then the post
    // filter's lane runs, when begin gave one (postFilter.first is then set), and finish completes
    // the block. The waveshaper is prepared first when it has not been (see preparationLane).
    bool begin(float* out, unsigned long frames, ParameterInput drive, const WaveshaperParameters& shape,
               SignalProcessing::BiquadLane& postFilter);
    void finish(float* out, unsigned long frames, ParameterInput blend, bool postFiltered);
    // Waveshaper::prepare in steps, for a stage that is on and not prepared (false otherwise): the
    // lane runs Waveshaper::preparationFrames samples, then finishPreparation.
    bool preparationLane(const WaveshaperParameters& shape, SignalProcessing::BiquadLane& lane);
    void finishPreparation() noexcept;

    bool on = false;
    // Once the waveshaper has settled on the current shape; a voice that falls idle clears it, so
    // its next note settles it again before the first driven block.
    bool prepared = false;

    const std::unique_ptr<Waveshaper> waveshaper;
    const std::unique_ptr<Gain> gain;
    const std::unique_ptr<KrelixDSP::DryWet> mixer;

private:
    std::unique_ptr<float[]> driveBlock;
};
