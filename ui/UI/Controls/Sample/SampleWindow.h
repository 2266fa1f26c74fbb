#pragma once

#include "ui/UI/Controls/Sample/SampleControlView.h"
#include "ui/UI/Controls/Sample/SampleReadHeadsView.h"
#include "ui/UI/Controls/Sample/SampleWaveform.h"
#include "ui/UI/Controls/UIView.h"

#include <array>
#include <cstdint>
#include <vector>

class SampleControlViewDelegate;

// The zoomed content of the sample view, as wide as the whole sample: the first two channels'
// waveforms one above the other, the read heads and grains over them, and the cursor layer in
// front. Message thread only; it takes no mouse clicks itself, so that a press between the
// cursors reaches the zoom view behind.
class SampleWindow : public UIView
{
public:
    // A sample shows at most this many channels.
    static constexpr uint64_t waveformCount = 2;

    explicit SampleWindow(SampleControlViewDelegate* delegate);

    // The owner's buffer, not copied: the owner keeps it alive while it is shown. Channels beyond
    // the second are not shown; no channels (or none given) show nothing.
    void updateSampleBuf(float** channels, unsigned int numChannels, unsigned long length);
    void updateReadHeads(std::vector<Sampler::ReadPosition> heads, std::vector<GranularSampler::GrainPosition> grains);
    // The visible part as shares of the sample, and the share where the zoom is anchored.
    void updateWindow(float start, float end, float anchor);
    void setIsInteracting(bool interacting);
    void setAmplitudeFactor(float factor);
    void setReverse(bool reversed);
    void setStart(float value);
    void setEnd(float value);
    void setLoopStart(float value);
    void setIsLooping(bool looping);
    void setCrossfade(float crossfade);
    // The editor's tick: the waveforms' repaints, and the layout after a new sample.
    void update();

    void paint(juce::Graphics&) override {}
    void resized() override;

    uint64_t getChannelCount() const { return channelCount; }
    SampleWaveform& getWaveform(size_t index) { return waveforms[index]; }
    SampleReadHeadsView& getReadHeadsView() { return readHeads; }
    SampleControlView& getControlView() { return controls; }

private:
    uint64_t channelCount = 2; // of the sample shown, at most waveformCount
    std::array<SampleWaveform, waveformCount> waveforms;
    SampleReadHeadsView readHeads;
    SampleControlView controls;
    bool layoutChanged = false;
};
