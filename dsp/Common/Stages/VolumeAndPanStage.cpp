#include "dsp/Common/Stages/VolumeAndPanStage.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

VolumeAndPanStage::VolumeAndPanStage(bool decibelMode) : volumeBuffer(new float[SignalProcessing::maxFrames])
{
    SignalProcessing::fill(volumeBuffer.get(), 1.0f, SignalProcessing::maxFrames);
    setVolumeMode(decibelMode);
}

VolumeAndPanStage::~VolumeAndPanStage() = default;

void VolumeAndPanStage::setVolumeMode(bool decibels)
{
    if (decibels && gain == nullptr)
        gain = std::make_unique<Gain>();
    else if (!decibels)
        gain.reset();
}

void VolumeAndPanStage::reset(unsigned long frames)
{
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
