/*
 * Loads audio files dropped on it or passed to loadFile. openReader checks each file, the reason
 * for a refusal is painted over the waveforms, and an accepted reader goes to the delegate. Sample
 * buffers and read heads that come back through updateSampleBuf and updateReadHeads go on to the
 * content view. A new buffer also resets the view's bounds on the next update.
 */
#include "ui/UI/Controls/Sample/SampleView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Sample/SampleViewDelegate.h"

#include <algorithm>
#include <cmath>
#include <utility>

SampleView::SampleView(SampleControlViewDelegate* controlDelegate) : window(controlDelegate)
{
    formatManager.registerBasicFormats();
    initContentView(&window);
}

juce::String SampleView::getAudioFormats() const
{
    juce::String wildcards;
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
        for (const juce::String& extension : formatManager.getKnownFormat(i)->getFileExtensions())
            wildcards << "*" << extension << ",";
    // Each extension becomes a wildcard followed by a comma, such as *.wav, and the final comma is
    // dropped.
    return wildcards.dropLastCharacters(1);
}

std::unique_ptr<juce::AudioFormatReader> SampleView::openReader(const juce::File& file, juce::String& reason)
{
    const juce::String cannotOpen = "Cannot open \"" + file.getFileName() + "\": ";
    std::unique_ptr<juce::AudioFormatReader> reader(formatManager.createReaderFor(file));
    // The checks run in order, and the first one that fails sets reason; on success reason is left
    // as the caller passed it.
    if (reader == nullptr || reader->numChannels == 0 || !std::isfinite(reader->sampleRate) || reader->sampleRate <= 0.0)
    {
        reason = cannotOpen + "it is not an audio file this can read.";
        return nullptr;
    }
    if (reader->numChannels > largestChannelCount)
    {
        reason = cannotOpen + "it has more than " + juce::String(largestChannelCount) + " channels.";
        return nullptr;
    }
    if (reader->lengthInSamples <= 0)
    {
        reason = cannotOpen + "it holds no audio.";
        return nullptr;
    }
    const double samples = (double) reader->lengthInSamples * (double) reader->numChannels;
    // WAV and AIFF give their length in the header and their samples uncompressed: a file shorter
    // than that was cut, and its readers would make up the missing end as silence.
    juce::AudioFormat* format = nullptr;
    for (int i = 0; i < formatManager.getNumKnownFormats() && format == nullptr; ++i)
        if (formatManager.getKnownFormat(i)->getFormatName() == reader->getFormatName())
            format = formatManager.getKnownFormat(i);
    const bool sizeFromHeader = dynamic_cast<juce::WavAudioFormat*>(format) != nullptr
                                || dynamic_cast<juce::AiffAudioFormat*>(format) != nullptr;
    // Header bytes are not counted, so this is a lower bound: 1000 frames of 2 channels at 16 bits
    // need 4000 bytes, so a 3000-byte file is refused.
    if (sizeFromHeader && samples * (double) reader->bitsPerSample / 8.0 > (double) file.getSize())
    {
        reason = cannotOpen + "the file is cut short.";
        return nullptr;
    }
    // Counted over all channels, so a stereo file may hold half as many frames as a mono one.
    if (samples > (double) largestSampleCount)
    {
        reason = cannotOpen + "the sample is too long.";
        return nullptr;
    }
    return reader;
}

void SampleView::setRefusal(const juce::String& reason)
{
    // Repaints only when the text changes; an empty reason hides the band.
    if (refusal == reason)
        return;
    refusal = reason;
    repaint();
}

void SampleView::loadFile(const juce::File& file)
{
    if (delegate == nullptr || file.getFileName().isEmpty())
        return;
    juce::String reason;
    std::unique_ptr<juce::AudioFormatReader> reader = openReader(file, reason);
    // On success the reason is empty, which clears a refusal left over from an earlier file.
    setRefusal(reason);
    if (reader != nullptr)
        delegate->onSampleLoaded(std::move(reader));
}

void SampleView::cropSample(float start, float end)
{
    if (delegate != nullptr)
        delegate->onCropSample(start, end);
}

void SampleView::updateSampleBuf(float** channels, unsigned int numChannels, unsigned long length)
{
    window.updateSampleBuf(channels, numChannels, length);
    sampleLength = length;
    // The zoom limit follows the length: a sample ten times minimumVisibleSamples long gets a
    // maximum zoom of 10.
    setMaximumZoom((float) length / (float) minimumVisibleSamples);
    // The bounds are not reset here but on the next update, on the tick.
    resetRequested = true;
    setRefusal({});
}

void SampleView::updateReadHeads(std::vector<Sampler::ReadPosition> heads,
                                 std::vector<GranularSampler::GrainPosition> grains)
{
    window.updateReadHeads(std::move(heads), std::move(grains));
}

void SampleView::update()
{
    if (resetRequested)
    {
        resetRequested = false;
        resetBounds();
    }
    window.update();
}

void SampleView::paint(juce::Graphics& g)
{
    if (dragOver)
        g.fillAll(Krelix::white.withAlpha(0.05f));
}

void SampleView::paintOverChildren(juce::Graphics& g)
{
    if (refusal.isEmpty())
        return;
    const float height = (float) getHeight();
    const juce::Font font = CommonLookAndFeel::getValueFont();
    // The text is no taller than 30% of the view and sits on a band 2.4 text heights tall, centred
    // vertically, fitted to at most two lines.
    const float textHeight = std::min(font.getHeight(), 0.3f * height);
    const juce::Rectangle<float> band(0.0f, 0.5f * (height - 2.4f * textHeight), (float) getWidth(), 2.4f * textHeight);
    g.setColour(Krelix::background.withAlpha(0.85f));
    g.fillRect(band);
    g.setColour(Krelix::white);
    g.setFont(font.withHeight(textHeight));
    g.drawFittedText(refusal, band.reduced(CommonLookAndFeel::getVerticalMargin(), 0.0f).toNearestInt(),
                     juce::Justification::centred, 2);
}

bool SampleView::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Paths come from outside: a relative one names no file (and the framework asserts on it).
    if (delegate == nullptr || files.isEmpty())
        return false;
    juce::String reason;
    std::unique_ptr<juce::AudioFormatReader> reader;
    // Only the first file counts; for a relative path or an unreadable file, the delegate is asked
    // about a null reader.
    if (juce::File::isAbsolutePath(files[0]))
        reader = openReader(juce::File(files[0]), reason);
    return delegate->isSampleAccepted(reader.get());
}

void SampleView::fileDragEnter(const juce::StringArray&, int, int)
{
    dragOver = true;
    // A new drag hides any earlier refusal.
    setRefusal({});
    repaint();
}

void SampleView::fileDragExit(const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void SampleView::filesDropped(const juce::StringArray& files, int, int)
{
    // Only the first file, and only if its path is absolute, is loaded; the highlight is cleared
    // either way.
    if (!files.isEmpty() && juce::File::isAbsolutePath(files[0]))
        loadFile(juce::File(files[0]));
    dragOver = false;
    repaint();
}
