/*
 * Applies a voice's pan and then its volume to a block in place, through PanStage and either a
 * Gain (decibel mode) or a plain multiply (linear mode). Three loops fold that work into one pass
 * that adds a mono block into a stereo pair. The stage owns the volume block. reset refills it and
 * the pan block with neutral values, and the owner adds modulation into them afterwards, so reset
 * has to come first in each block. addToPair reads the pan stage's block directly and skips the
 * pan gains when the pan is centred.
 */
#include "dsp/Common/Stages/VolumeAndPanStage.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/WideLoop.h"

namespace
{
// PanStage's gains (its linear law, clipped as SignalProcessing::clip does), then the volume.
SPRAX_WIDE_LOOP void addPanned(const float* in, const float* pan, const float* volume, float* left,
                               float* right, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        // The left gain is 1 - pan, clipped to 0..1: pan -1 and pan 0 both give 1, pan 0.5 gives
        // 0.5, and pan 1 gives 0.
        float l = pan[i] * -1.0f + 1.0f;
        l = l > 0.0f ? l : 0.0f;
        l = l < 1.0f ? l : 1.0f;
        // The right gain mirrors the left one: pan 0.5 gives 1.5, which clips to 1, and pan -0.5
        // gives 0.5.
        float r = pan[i] + 1.0f;
        r = r > 0.0f ? r : 0.0f;
        r = r < 1.0f ? r : 1.0f;
        // The loop adds into the pair instead of overwriting it, so several sources can be summed
        // into one left and right block.
        left[i] = left[i] + (in[i] * l) * volume[i];
        right[i] = right[i] + (in[i] * r) * volume[i];
    }
}

SPRAX_WIDE_LOOP void addScaled(const float* in, const float* volume, float* left, float* right,
                               size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        // With a centred pan both gains are 1, so only the volume scales each side.
        left[i] = left[i] + in[i] * volume[i];
        right[i] = right[i] + in[i] * volume[i];
    }
}

SPRAX_WIDE_LOOP void addToBoth(const float* in, float* left, float* right, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        left[i] = left[i] + in[i];
        right[i] = right[i] + in[i];
    }
}
} // namespace

VolumeAndPanStage::VolumeAndPanStage(bool decibelMode) : volumeBuffer(new float[SignalProcessing::maxFrames])
{
    // The block starts at linear unity, so a process call before any reset leaves the signal
    // unchanged in linear mode.
    SignalProcessing::fill(volumeBuffer.get(), 1.0f, SignalProcessing::maxFrames);
    setVolumeMode(decibelMode);
}

VolumeAndPanStage::~VolumeAndPanStage() = default;

void VolumeAndPanStage::setVolumeMode(bool decibels)
{
    // An existing Gain is kept when decibel mode is asked for again, so repeated calls allocate at
    // most once.
    if (decibels && gain == nullptr)
        gain = std::make_unique<Gain>();
    else if (!decibels)
        gain.reset();
}

void VolumeAndPanStage::reset(unsigned long frames)
{
    // The neutral level depends on the mode (0 dB in decibel mode, a factor of 1 in linear mode),
    // so reset again after switching modes.
    SignalProcessing::fill(volumeBuffer.get(), gain != nullptr ? 0.0f : 1.0f, frames);
    panStage.reset(frames);
}

void VolumeAndPanStage::process(float* buffer, unsigned long frames, unsigned long channel)
{
    process(buffer, frames, channel, volumeBuffer.get(), panBuf());
}

void VolumeAndPanStage::process(float* buffer, unsigned long frames, unsigned long channel, const float* volume,
                                const float* pan)
{
    panStage.process(buffer, frames, channel, pan);
    if (gain != nullptr)
        gain->process(buffer, frames, volume);
    else
        SignalProcessing::mul(buffer, volume, buffer, frames);
}

void VolumeAndPanStage::process(float* buffer, unsigned long frames, unsigned long channel, float volume, float pan)
{
    panStage.process(buffer, frames, channel, pan);
    if (gain != nullptr)
        gain->process(buffer, frames, GainParameters { { volume, nullptr, false } });
    else
        SignalProcessing::mul_s(buffer, volume, buffer, frames);
}

void VolumeAndPanStage::addToPair(const float* buffer, float* left, float* right, unsigned long frames)
{
    const float* pan = panStage.getPanBuffer();
    // With no frames there is nothing to add, even though the pan pointer was already fetched.
    if (frames == 0)
        return;
    // One check per block lets a centred pan take the cheaper loop, with no per-sample gain
    // arithmetic.
    if (PanStage::isCentred(pan, frames))
        addScaled(buffer, volumeBuffer.get(), left, right, frames);
    else
        addPanned(buffer, pan, volumeBuffer.get(), left, right, frames);
}

void VolumeAndPanStage::addAsIsToPair(const float* buffer, float* left, float* right, unsigned long frames)
{
    addToBoth(buffer, left, right, frames);
}
