#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Mix/Gain.h"
#include "dsp/Common/Stages/PanStage.h"

// A voice's output level and stereo position: pan first, then volume, per channel. The volume is
// a linear factor, or decibels in decibel mode. Audio thread only.
class VolumeAndPanStage
{
public:
    explicit VolumeAndPanStage(bool decibelMode);
    virtual ~VolumeAndPanStage();

    // Creating the gain allocates: switch modes while preparing, not while rendering.
    void setVolumeMode(bool decibels);
    bool isInDecibelMode() const noexcept { return gain != nullptr; }

    // The stage's own pan block, which the owner's modulation routing adds into.
    float* panBuf() noexcept { return panStage.getPanBuffer(); }

    // Neutral volume (1, or 0 dB in decibel mode) and centre pan for the first `frames` samples,
    // before modulation adds into the blocks.
    void reset(unsigned long frames);

    // With the stage's own volume and pan blocks.
    void process(float* buffer, unsigned long frames, unsigned long channel);
    void process(float* buffer, unsigned long frames, unsigned long channel, const float* volume, const float* pan);
    void process(float* buffer, unsigned long frames, unsigned long channel, float volume, float pan);

    // process with the stage's own blocks on channels 0 and 1 of a copy of buffer, each result
    // added into left and right (two separate blocks): one pass, with the bits of process and an
    // add. Linear mode only (not isInDecibelMode), where the volume is one product.
    void addToPair(const float* buffer, float* left, float* right, unsigned long frames);
    // What addToPair adds where the stage leaves the block as it is: the block itself, into both.
    static void addAsIsToPair(const float* buffer, float* left, float* right, unsigned long frames);

    // The stage's own volume input, 1.0 at construction, read and written by the owner directly.
    const std::unique_ptr<float[]> volumeBuffer;

private:
    PanStage panStage;
    std::unique_ptr<Gain> gain;
};
