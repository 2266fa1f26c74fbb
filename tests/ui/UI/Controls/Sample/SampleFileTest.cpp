#include "SampleFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
// A second of a decaying 220 Hz tone, a little different on each channel.
float tone(int channel, int frame)
{
    const float t = (float) frame / 44100.0f;
    return std::exp(-3.0f * t) * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * (1.0f + 0.5f * (float) channel) * t);
}

class SampleFileTest : public SampleViewTest
{
protected:
    juce::File stereoWav(const char* name = "tone.wav") { return writeWav(file(name), 2, 44100, tone); }

    // The first bytes of a file, as a copy cut short would keep them.
    juce::File cut(const juce::File& whole, const char* name)
    {
        juce::MemoryBlock bytes;
        whole.loadFileAsData(bytes);
        const juce::File part = file(name);
        part.replaceWithData(bytes.getData(), bytes.getSize() / 2);
        return part;
    }

    // Drags from the left quarter down the whole height: zoom 4.
    static void zoomIn(SampleView& view)
    {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        const auto at = [&](float x, float y) {
            const juce::Time now = juce::Time::getCurrentTime();
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { x, y }, left, 1.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, &view, &view, now, { x, y }, now, 1, false);
        };
        view.mouseDown(at(0.25f * (float) view.getWidth(), 0.0f));
        view.mouseDrag(at(0.25f * (float) view.getWidth(), (float) view.getHeight()));
        view.mouseUp(at(0.25f * (float) view.getWidth(), (float) view.getHeight()));
    }
};
} // namespace

TEST_F(SampleFileTest, ReadsTheWavAndAiffFilesOfThisBuild)
{
    auto control = make();
    EXPECT_EQ(control->getView().getAudioFormats(), "*.wav,*.bwf,*.aiff,*.aif");
}

TEST_F(SampleFileTest, AFileOpenedOrDroppedGoesToTheOwnerWhoseBufferTheViewShowsFromTheWholeSample)
{
    juce::AiffAudioFormat aiff;
    const struct
    {
        const char* name;
        std::function<juce::File()> make;
        unsigned int channels;
        uint64_t shown;
        int frames;
    } cases[] = {
        { "stereo WAV", [&] { return stereoWav(); }, 2, 2, 44100 },
        { "mono AIFF, 24 bits", [&] { return writeAudioFile(aiff, file("mono.aiff"), 1, 22050, 24, tone); }, 1, 1, 22050 },
        // Channels beyond the second are read by the owner and not shown.
        { "three channels", [&] { return writeWav(file("three.wav"), 3, 4410, tone, 32); }, 3, 2, 4410 },
        { "the most channels", [&] { return writeWav(file("many.wav"), (int) SampleView::largestChannelCount, 441, tone); },
          SampleView::largestChannelCount, 2, 441 },
    };
    for (const bool dropped : { false, true })
        for (const auto& c : cases)
        {
            const std::string name = std::string(c.name) + (dropped ? ", dropped" : ", opened");
            auto control = make();
            TestSampleOwner owner(*control);
            SampleView& view = control->getView();
            zoomIn(view);
            ASSERT_GT(view.getZoom(), 1.0f) << name;
            const juce::File audio = c.make();
            ASSERT_TRUE(audio.existsAsFile()) << name;
            if (dropped)
                view.filesDropped({ audio.getFullPathName() }, 10, 10);
            else
                view.loadFile(audio);
            ASSERT_EQ(owner.loads, 1) << name;
            EXPECT_EQ(owner.reader->numChannels, c.channels) << name;
            EXPECT_EQ(owner.reader->lengthInSamples, c.frames) << name;
            EXPECT_TRUE(view.getRefusal().isEmpty()) << name;
            tick(*control);
            // A new sample shows whole, and zooms in until 100 samples fill the view.
            EXPECT_EQ(view.getZoom(), 1.0f) << name;
            EXPECT_FLOAT_EQ(view.getMaximumZoom(), (float) c.frames / 100.0f) << name;
            SampleWindow& window = view.getWindow();
            EXPECT_EQ(window.getChannelCount(), c.shown) << name;
            EXPECT_EQ(window.getWaveform(1).isVisible(), c.shown == 2) << name;
            EXPECT_EQ(window.getWaveform(0).getHeight(), 200 / (int) c.shown) << name;
            // The envelope reaches the tone's peaks.
            const std::vector<float>& maximum = window.getWaveform(0).getMaximum();
            EXPECT_GT(*std::max_element(maximum.begin(), maximum.end()), 0.9f) << name;
        }
}

TEST_F(SampleFileTest, UnreadableEmptyCutShortAndHugeFilesAreRefusedWithAMessageAndNothingElseChanges)
{
    const auto text = [&](const char* name, const char* content) {
        const juce::File f = file(name);
        f.replaceWithText(content);
        return f;
    };
    juce::AiffAudioFormat aiff;
    const struct
    {
        const char* name;
        std::function<juce::File()> make;
        const char* reason;
    } cases[] = {
        { "noise.wav",
          [&] {
              juce::MemoryBlock noise(4096);
              juce::Random(7).fillBitsRandomly(noise.getData(), noise.getSize());
              const juce::File f = file("noise.wav");
              f.replaceWithData(noise.getData(), noise.getSize());
              return f;
          },
          "it is not an audio file this can read." },
        { "notes.txt", [&] { return text("notes.txt", "not a sound"); }, "it is not an audio file this can read." },
        { "empty.wav", [&] { return text("empty.wav", ""); }, "it is not an audio file this can read." },
        { "missing.wav", [&] { return file("missing.wav"); }, "it is not an audio file this can read." },
        { "RIFF text.wav", [&] { return text("RIFF text.wav", "RIFF....WAVEfmt "); }, "it is not an audio file this can read." },
        { "silent.wav", [&] { return writeWavHeader(file("silent.wav"), 2, 16, 0); }, "it holds no audio." },
        // One channel too many; and frames wider than the framework's readers can ever read.
        { "wide.wav", [&] { return writeWavHeader(file("wide.wav"), 65, 16, 65 * 2 * 100, 44 + 65 * 2 * 100); },
          "it has more than 64 channels." },
        { "wider.wav", [&] { return writeWavHeader(file("wider.wav"), 3000, 16, 3000 * 2 * 10, 44 + 3000 * 2 * 10); },
          "it has more than 64 channels." },
        { "cut.wav", [&] { return cut(stereoWav("whole.wav"), "cut.wav"); }, "the file is cut short." },
        { "cut.aiff", [&] { return cut(writeAudioFile(aiff, file("whole.aiff"), 2, 44100, 16, tone), "cut.aiff"); },
          "the file is cut short." },
        // A header whose samples all exist, one more than a sample may hold (a sparse file).
        { "huge.wav",
          [&] {
              const uint32_t bytes = (uint32_t) SampleView::largestSampleCount + 1;
              return writeWavHeader(file("huge.wav"), 1, 8, bytes, 44 + (uint64_t) bytes);
          },
          "the sample is too long." },
    };
    auto control = make();
    TestSampleOwner owner(*control);
    SampleView& view = control->getView();
    view.loadFile(stereoWav("first.wav"));
    tick(*control);
    zoomIn(view);
    const float zoom = view.getZoom();
    const float* const shown = owner.channelPointers[0];
    for (const auto& c : cases)
    {
        const juce::File bad = c.make();
        view.loadFile(bad);
        EXPECT_EQ(view.getRefusal(), "Cannot open \"" + juce::String(c.name) + "\": " + c.reason) << c.name;
        tick(*control);
        EXPECT_EQ(owner.loads, 1) << c.name;
        EXPECT_EQ(view.getZoom(), zoom) << c.name;
        EXPECT_EQ(view.getSampleLength(), 44100u) << c.name;
        EXPECT_EQ(owner.channelPointers[0], shown) << c.name;
        EXPECT_TRUE(view.getWindow().getWaveform(1).isVisible()) << c.name;
        // Dragged, the file is offered as no reader at all.
        owner.offered.clear();
        EXPECT_FALSE(view.isInterestedInFileDrag({ bad.getFullPathName() })) << c.name;
        EXPECT_EQ(owner.offered, std::vector<juce::AudioFormatReader*> { nullptr }) << c.name;
    }
    // The message stands over the middle of the view until the next file.
    const juce::Image image = snapshotOnBackground(*control, "refused");
    EXPECT_TRUE(pixelNear(image, { 2.0f, 100.0f }, Krelix::background, 12));
    view.loadFile(stereoWav("second.wav"));
    EXPECT_TRUE(view.getRefusal().isEmpty());
    EXPECT_EQ(owner.loads, 2);
}

TEST_F(SampleFileTest, ADragOffersTheFirstFileToTheOwnerAndADropLoadsOnlyIt)
{
    auto control = make();
    SampleView& view = control->getView();
    const juce::File good = stereoWav();
    const juce::File other = writeWav(file("other.wav"), 1, 1000, tone);
    const juce::File notes = file("notes.txt");
    notes.replaceWithText("not a sound");

    // No owner: nothing is taken, nothing is opened.
    EXPECT_FALSE(view.isInterestedInFileDrag({ good.getFullPathName() }));
    view.filesDropped({ good.getFullPathName() }, 10, 10);

    TestSampleOwner owner(*control);
    const struct
    {
        const char* name;
        juce::StringArray files;
        bool offeredAReader;
        bool interested;
    } cases[] = {
        { "a WAV file first", { good.getFullPathName(), notes.getFullPathName() }, true, true },
        { "a text file first", { notes.getFullPathName(), good.getFullPathName() }, false, false },
        // A path from outside that names no file on its own.
        { "a relative path", { "tone.wav" }, false, false },
    };
    for (const auto& c : cases)
    {
        owner.offered.clear();
        EXPECT_EQ(view.isInterestedInFileDrag(c.files), c.interested) << c.name;
        ASSERT_EQ(owner.offered.size(), 1u) << c.name;
        EXPECT_EQ(owner.offered[0] != nullptr, c.offeredAReader) << c.name;
    }
    owner.offered.clear();
    EXPECT_FALSE(view.isInterestedInFileDrag({}));
    EXPECT_TRUE(owner.offered.empty());

    // Over the view a drag tints it; leaving undoes that and loads nothing.
    const juce::Point<float> empty { 200.0f, 20.0f };
    view.fileDragEnter({ good.getFullPathName() }, 10, 10);
    EXPECT_TRUE(pixelNear(snapshotOnBackground(*control, "drag over"), empty, onBackground(Krelix::white.withAlpha(0.05f)), 1));
    view.fileDragExit({ good.getFullPathName() });
    EXPECT_TRUE(pixelNear(snapshotOnBackground(*control, "drag left"), empty, Krelix::background, 1));
    EXPECT_EQ(owner.loads, 0);

    view.fileDragEnter({ other.getFullPathName(), good.getFullPathName(), notes.getFullPathName() }, 10, 10);
    view.filesDropped({ other.getFullPathName(), good.getFullPathName(), notes.getFullPathName() }, 10, 10);
    EXPECT_EQ(owner.loads, 1);
    EXPECT_EQ(owner.reader->lengthInSamples, 1000);
    EXPECT_FALSE(view.isDragOver());

    // A cancelled chooser hands over a file without a name: nothing to open, nothing to say.
    view.loadFile(juce::File());
    EXPECT_EQ(owner.loads, 1);
    EXPECT_TRUE(view.getRefusal().isEmpty());
}

TEST_F(SampleFileTest, GalleryAtEachEditorScale)
{
    for (const float scale : editorScales)
    {
        setEditorScale(scale);
        set(Id::SampleStart, 10.0f);
        set(Id::SampleEnd, 85.0f);
        set(Id::SampleLoopStart, 45.0f);
        set(Id::SampleLoopOn, 1.0f);
        set(Id::SampleCrossfade, 60.0f);
        auto control = std::make_unique<SampleViewContainer>(parameter<ParameterUI>(Id::SampleDisplay),
                                                             sampleParameters(), "Sample");
        control->attach(tree());
        control->setSize((int) (500.0f * scale), (int) (220.0f * scale));
        TestSampleOwner owner(*control);
        control->getView().loadFile(stereoWav());
        tick(*control);
        control->updateReadHeads({ { 0.3f, 1.0f }, { 0.62f, 0.5f } },
                                 { { 0, 0.5f, 0.0f, 0.9f }, { 1, 0.55f, -1.0f, 0.6f }, { 1, 0.7f, 1.0f, 0.3f } });
        const juce::String name = "scale " + juce::String(scale);
        const juce::Image whole = snapshotOnBackground(*control, name);
        // The start cursor's bracket at a tenth of the view, in red.
        SampleView& view = control->getView();
        SampleCursor& start = view.getWindow().getControlView().getCursor(SampleControlView::startCursor);
        const juce::Rectangle<int> cursor = control->getLocalArea(&start, start.getLocalBounds());
        EXPECT_EQ(cursor.getX(), view.getX() + (int) (0.1f * (float) view.getWidth())) << name;
        EXPECT_TRUE(pixelNear(whole, { (float) cursor.getX() + 0.5f, (float) cursor.getCentreY() }, Krelix::red, 8))
            << name;
        zoomIn(view);
        snapshotOnBackground(*control, name + ", zoomed");
    }
}
