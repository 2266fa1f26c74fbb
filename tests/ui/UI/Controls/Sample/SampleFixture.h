#pragma once

#include "support/DisplayFixture.h"
#include "ui/UI/Controls/Sample/SampleViewContainer.h"
#include "ui/UI/Controls/Sample/SampleViewDelegate.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Audio files made by the tests themselves, in the test's own home folder.

// A file of the format, written by the framework's writer, with each sample from fill(channel,
// frame).
inline juce::File writeAudioFile(juce::AudioFormat& format, const juce::File& file, int channels, int frames, int bits,
                                 const std::function<float(int, int)>& fill)
{
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> out = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(out.get(), 44100.0, (unsigned int) channels,
                                                                           bits, {}, 0));
    if (writer == nullptr)
        return {};
    out.release(); // the writer's now
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, fill(c, i));
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    return file;
}

inline juce::File writeWav(const juce::File& file, int channels, int frames, const std::function<float(int, int)>& fill,
                           int bits = 16)
{
    juce::WavAudioFormat format;
    return writeAudioFile(format, file, channels, frames, bits, fill);
}

// A canonical 44-byte PCM WAV header claiming dataBytes of samples, then fileBytes in all (the
// rest a sparse run of zeros, which takes no disk space).
inline juce::File writeWavHeader(const juce::File& file, uint16_t channels, uint16_t bits, uint32_t dataBytes,
                                 uint64_t fileBytes = 44)
{
    juce::MemoryOutputStream header;
    const uint32_t rate = 44100;
    const uint16_t frameBytes = (uint16_t) (channels * bits / 8);
    header.write("RIFF", 4);
    header.writeInt((int) (36 + dataBytes));
    header.write("WAVEfmt ", 8);
    header.writeInt(16);
    header.writeShort(1); // PCM
    header.writeShort((short) channels);
    header.writeInt((int) rate);
    header.writeInt((int) (rate * frameBytes));
    header.writeShort((short) frameBytes);
    header.writeShort((short) bits);
    header.write("data", 4);
    header.writeInt((int) dataBytes);
    file.replaceWithData(header.getData(), header.getDataSize());
    std::filesystem::resize_file(file.getFullPathName().toStdString(), fileBytes);
    return file;
}

// The owner of the sample, as a sampler that shows its sample in the view would be: it takes every
// file the view can open, reads it whole into a buffer of its own, hands the view that buffer and
// keeps the reader.
class TestSampleOwner : public SampleViewDelegate
{
public:
    explicit TestSampleOwner(SampleViewContainer& control) : control(control) { control.setDelegate(this); }
    ~TestSampleOwner() override { control.setDelegate(nullptr); }

    bool isSampleAccepted(juce::AudioFormatReader* offeredReader) override
    {
        offered.push_back(offeredReader);
        return offeredReader != nullptr;
    }

    void onSampleLoaded(std::unique_ptr<juce::AudioFormatReader> newReader) override
    {
        ++loads;
        const int channels = (int) newReader->numChannels;
        const int frames = (int) newReader->lengthInSamples;
        samples.setSize(channels, frames);
        newReader->read(&samples, 0, frames, 0, true, true);
        channelPointers.clear();
        for (int c = 0; c < channels; ++c)
            channelPointers.push_back(samples.getWritePointer(c));
        reader = std::move(newReader);
        control.updateSampleBuf(channelPointers.data(), (unsigned int) channels, (unsigned long) frames);
    }

    void onCropSample(float start, float end) override { crops.emplace_back(start, end); }

    std::vector<juce::AudioFormatReader*> offered; // valid only during the call
    int loads = 0;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> samples;
    std::vector<float*> channelPointers;
    std::vector<std::pair<float, float>> crops;

private:
    SampleViewContainer& control;
};

// Sample views over the real processor whose tree holds the sample parameters of DisplayFixture.h.
class SampleViewTest : public DisplayControlTest
{
protected:
    using Id = DisplayParameterList;

    std::vector<Parameter*> sampleParameters()
    {
        std::vector<Parameter*> list;
        for (int id = Id::SampleReverse; id <= Id::SampleCrossfade; ++id)
            list.push_back(parameter((Id::Id) id));
        return list;
    }

    // A view that fills the control: no title, no margins.
    std::unique_ptr<SampleViewContainer> make(int width = 400, int height = 200)
    {
        auto control = std::make_unique<SampleViewContainer>(parameter<ParameterUI>(Id::SampleDisplay),
                                                             sampleParameters(), "");
        control->setDisplayTitle(false);
        control->setUseMargins(false, false);
        control->attach(tree());
        control->setSize(width, height);
        return control;
    }

    void set(Id::Id id, float value) { processor->set(parameter(id)->name.c_str(), value); }
    float value(Id::Id id) { return processor->value(parameter(id)->name.c_str()); }

    juce::File file(const char* name) const { return juce::File(home.folder().string()).getChildFile(name); }
};
