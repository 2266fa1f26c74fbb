#pragma once

#include "ui/UI/Controls/Sample/SampleWindow.h"
#include "ui/UI/Controls/ZoomAndPanView.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

class SampleControlViewDelegate;
class SampleViewDelegate;

// The sample view's zoomable frame around its window, and the door for audio files: files dragged
// over it are offered to the delegate, files dropped on it or chosen for it are opened and handed
// to the delegate, which owns the sample.
//
// Audio files are outside input. Every reader is owned: the one opened to answer a drag closes
// before the answer is given, a loaded one passes to the delegate. A file is refused, with a
// message drawn over the view and nothing else changed, when no format reads it, it holds no
// audio, it is shorter than its header says (cut short), it has more than largestChannelCount
// channels, or it holds more than largestSampleCount samples across its channels. Message thread
// only.
class SampleView : public ZoomAndPanView, public juce::FileDragAndDropTarget
{
public:
    // Samples across the view at the deepest zoom.
    static constexpr uint64_t minimumVisibleSamples = 100;
    // Samples of all channels together: 512 MB as floats, a stereo sample of 25 minutes at 44.1 kHz.
    static constexpr int64_t largestSampleCount = int64_t { 1 } << 27;
    // The framework's WAV and AIFF readers move whole frames through a buffer of 5760 bytes: a
    // frame wider than that never reads, and the owner's read would loop for ever. 64 channels
    // (third-order surround formats use 16) stay far below it at any sample size.
    static constexpr unsigned int largestChannelCount = 64;

    explicit SampleView(SampleControlViewDelegate* controlDelegate);

    void setDelegate(SampleViewDelegate* newDelegate) { delegate = newDelegate; }
    SampleViewDelegate* getDelegate() const { return delegate; }

    // The wildcards of every format the view reads: "*.wav,*.aiff,...".
    juce::String getAudioFormats() const;
    // Opens the file for the delegate. A file without a name (a cancelled chooser) is nothing to
    // open; without a delegate nothing is opened.
    void loadFile(const juce::File& file);
    // Asks the delegate to keep only that part of its sample (shares, 0 to 1).
    void cropSample(float start, float end);

    void updateSampleBuf(float** channels, unsigned int numChannels, unsigned long length);
    void updateReadHeads(std::vector<Sampler::ReadPosition> heads, std::vector<GranularSampler::GrainPosition> grains);
    void setAmplitudeFactor(float factor) { window.setAmplitudeFactor(factor); }
    void setReverse(bool reversed) { window.setReverse(reversed); }
    void setStart(float value) { window.setStart(value); }
    void setEnd(float value) { window.setEnd(value); }
    void setLoopStart(float value) { window.setLoopStart(value); }
    void setIsLooping(bool looping) { window.setIsLooping(looping); }
    void setCrossfade(float crossfade) { window.setCrossfade(crossfade); }
    // The editor's tick: a zoom reset after a new sample, then the window's own.
    void update();

    // Why the last file was refused; empty once a sample or another file comes.
    const juce::String& getRefusal() const { return refusal; }
    bool isDragOver() const { return dragOver; }
    uint64_t getSampleLength() const { return sampleLength; }
    SampleWindow& getWindow() { return window; }

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

protected:
    void onInteractionStarted() override { window.setIsInteracting(true); }
    void onInteractionEnded() override { window.setIsInteracting(false); }
    void onZoomAndPanChanged(float start, float end, float anchor) override { window.updateWindow(start, end, anchor); }

private:
    // The file's reader when the file passes; null and the reason when it does not.
    std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file, juce::String& reason);
    void setRefusal(const juce::String& reason);

    SampleViewDelegate* delegate = nullptr; // not owned
    SampleWindow window;
    juce::AudioFormatManager formatManager;
    bool dragOver = false;
    uint64_t sampleLength = 0;
    bool resetRequested = false;
    juce::String refusal;
};
