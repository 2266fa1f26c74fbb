/*
 * Passes the sample view's settings on to its layers. The waveforms get one channel's buffer each,
 * plus the window, direction, gain and markers. The cursor layer gets the markers, loop state,
 * zoom anchor and interaction state. The read-head layer gets the channel count and the heads. A
 * new buffer only marks the layout; the next update hides waveforms without a channel and re-lays
 * the rest as equal rows, after each waveform has had its own repaint check.
 */
#include "ui/UI/Controls/Sample/SampleWindow.h"

#include <algorithm>
#include <utility>

SampleWindow::SampleWindow(SampleControlViewDelegate* delegate) : controls(delegate)
{
    // The window ignores clicks but its children still get them, so the cursor layer can be
    // dragged.
    setInterceptsMouseClicks(false, true);
    for (SampleWaveform& waveform : waveforms)
        addAndMakeVisible(waveform);
    addAndMakeVisible(readHeads);
    addAndMakeVisible(controls);
}

void SampleWindow::updateSampleBuf(float** channels, unsigned int numChannels, unsigned long length)
{
    // Example: six channels show two, and a null channel array shows none whatever count is given.
    channelCount = channels != nullptr ? std::min<uint64_t>(numChannels, waveformCount) : 0;
    readHeads.setChannelCount(channelCount);
    // A waveform left without a channel lets go of the last buffer too: its owner may free it.
    for (size_t i = 0; i < waveformCount; ++i)
        waveforms[i].updateSampleBuf(i < channelCount ? channels[i] : nullptr, i < channelCount ? length : 0);
    layoutChanged = true;
}

void SampleWindow::updateReadHeads(std::vector<Sampler::ReadPosition> heads,
                                   std::vector<GranularSampler::GrainPosition> grains)
{
    readHeads.updateReadHeads(std::move(heads), std::move(grains));
}

void SampleWindow::updateWindow(float start, float end, float anchor)
{
    for (SampleWaveform& waveform : waveforms)
        waveform.updateWindow(start, end);
    controls.setTouchPosition(anchor);
}

void SampleWindow::setIsInteracting(bool interacting)
{
    controls.setIsInteracting(interacting);
}

void SampleWindow::setAmplitudeFactor(float factor)
{
    for (SampleWaveform& waveform : waveforms)
        waveform.setAmplitudeFactor(factor);
}

void SampleWindow::setReverse(bool reversed)
{
    for (SampleWaveform& waveform : waveforms)
        waveform.setReverse(reversed);
}

void SampleWindow::setStart(float value)
{
    controls.setStart(value);
    for (SampleWaveform& waveform : waveforms)
        waveform.setStart(value);
}

void SampleWindow::setEnd(float value)
{
    controls.setEnd(value);
    for (SampleWaveform& waveform : waveforms)
        waveform.setEnd(value);
}

void SampleWindow::setLoopStart(float value)
{
    controls.setLoopStart(value);
}

void SampleWindow::setIsLooping(bool looping)
{
    controls.setIsLooping(looping);
}

void SampleWindow::setCrossfade(float crossfade)
{
    controls.setCrossfade(crossfade);
}

void SampleWindow::update()
{
    for (SampleWaveform& waveform : waveforms)
        waveform.update();
    if (!layoutChanged)
        return;
    layoutChanged = false;
    for (size_t i = 0; i < waveformCount; ++i)
        waveforms[i].setVisible(i < channelCount);
    resized();
}

void SampleWindow::resized()
{
    if (channelCount > 0)
    {
        // Rows split the height evenly and are cut to whole pixels: a height of 301 with two
        // channels gives rows at 0 and 150, each 150 high.
        const float rowHeight = (float) getHeight() / (float) channelCount;
        for (size_t i = 0; i < channelCount; ++i)
            waveforms[i].setBounds(0, (int) ((float) i * rowHeight), getWidth(), (int) rowHeight);
    }
    readHeads.setBounds(getLocalBounds());
    controls.setBounds(getLocalBounds());
}
