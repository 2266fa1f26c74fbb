#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// The owner of the sample a sample view shows: it decides which files it takes, reads them into
// the buffer it hands the view (SampleViewContainer::updateSampleBuf), and crops its sample.
class SampleViewDelegate
{
public:
    virtual ~SampleViewDelegate() = default;

    // Whether a file dragged over the view would be taken. The reader is the file opened for the
    // question, or null for a file the view cannot read or refuses; it closes after the call.
    virtual bool isSampleAccepted(juce::AudioFormatReader* reader) = 0;
    // A file opened or dropped that is readable, holds audio, is whole and not too large. The
    // reader is the owner's from now on: the file closes when the owner lets the reader go.
    virtual void onSampleLoaded(std::unique_ptr<juce::AudioFormatReader> reader) = 0;
    // start and end: shares (0 to 1) of the sample to keep.
    virtual void onCropSample(float start, float end) = 0;
};
