#include "EditorTestFixture.h"
#include "support/ControlFixture.h"
#include "support/GuiTest.h"
#include "support/TestWindow.h"
#include "ui/UI/Performance/PerformanceView.h"

#include <array>
#include <vector>

namespace
{
using Bytes = std::array<uint8_t, 3>;

class InstrumentEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        processor->prepareToPlay(48000.0, 256);
        opened = now();
        editor = open();
    }

    static double now() { return juce::Time::getMillisecondCounterHiRes() * 10.0; }

    PerformanceView& strip() { return editor->getPerformanceView(); }

    // Where a key's colour shows, in the editor: below the black keys for a white key.
    juce::Point<float> keyPoint(int note)
    {
        KeyboardView& keyboard = strip().getKeyboard();
        KeyboardKey& key = keyboard.getKey(note);
        const juce::Rectangle<int> bounds = key.getBounds() + keyboard.getPosition() + strip().getPosition();
        return { (float) bounds.getCentreX(), (float) bounds.getY() + (key.getIsBlack() ? 0.5f : 0.85f) * (float) bounds.getHeight() };
    }

    // The MIDI the kernel has decoded since the last call.
    std::vector<TestInstrumentKernel::MidiEvent> heard()
    {
        std::vector<TestInstrumentKernel::MidiEvent>& events = processor->kernel().events;
        std::vector<TestInstrumentKernel::MidiEvent> fresh(events.begin() + (std::ptrdiff_t) seen, events.end());
        seen = events.size();
        return fresh;
    }

    static std::vector<Bytes> bytesOf(const std::vector<TestInstrumentKernel::MidiEvent>& events)
    {
        std::vector<Bytes> bytes;
        for (const auto& event : events)
            bytes.push_back(event.bytes);
        return bytes;
    }

    double opened = 0.0;
    std::unique_ptr<InstrumentEditor> editor;
    size_t seen = 0;
};
} // namespace

TEST_F(InstrumentEditorTest, TheStripIsTheProcessorsDelegateWhileTheEditorLives)
{
    EXPECT_EQ(processor->getDelegate(), &strip());
    EXPECT_EQ(strip().getParentComponent(), editor.get());
    editor->setSize(700, 295);
    // 50 of 360 units of the first height, 590, halved: 40.97.
    EXPECT_EQ(strip().getBounds(), juce::Rectangle<int>(0, 254, 700, 40));

    editor.reset();
    EXPECT_EQ(processor->getDelegate(), nullptr);
}

TEST_F(InstrumentEditorTest, AKeyPlaysTheInstrumentUntilReleased)
{
    TestWindow window(*editor);
    window.press(keyPoint(60));
    render(*processor, 256);
    std::vector<TestInstrumentKernel::MidiEvent> events = heard();
    ASSERT_EQ(bytesOf(events), (std::vector<Bytes> { Bytes { 0x90, 0x3c, 0x64 } }));
    EXPECT_EQ(events[0].position, 0);
    // Tenths of a millisecond since the editor opened.
    EXPECT_GE(events[0].timestamp, 0);
    EXPECT_LE(events[0].timestamp, (int64_t) (now() - opened) + 1);
    EXPECT_GT(buffer.getMagnitude(0, 256), 0.05f) << "middle C sounds";
    EXPECT_TRUE(pixelNear(GuiTest::snapshot(*editor, "middle-c-held"), keyPoint(60), Krelix::blue));

    window.release();
    render(*processor, 256);
    const std::vector<TestInstrumentKernel::MidiEvent> released = heard();
    ASSERT_EQ(bytesOf(released), (std::vector<Bytes> { Bytes { 0x80, 0x3c, 0x00 } }));
    EXPECT_GE(released[0].timestamp, events[0].timestamp);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
}

TEST_F(InstrumentEditorTest, WheelsSendPitchBendAndTheModulationWheel)
{
    struct Case
    {
        const char* name;
        WheelView& wheel;
        float dragTo; // a share of the wheel's height from its top; below 0 is above it
        Bytes last;
    };
    const Case cases[] = {
        { "a bent pitch wheel let go sends the middle, 8192", strip().getPitchWheel(), 0.1f, { 0xe0, 0x00, 0x40 } },
        { "the modulation wheel pushed to its top", strip().getModWheel(), -0.5f, { 0xb0, 0x01, 0x7f } },
    };
    TestWindow window(*editor);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::Rectangle<float> bounds = (c.wheel.getBounds() + strip().getPosition()).toFloat();
        window.dragFrom(bounds.getCentre(), { bounds.getCentreX(), bounds.getY() + c.dragTo * bounds.getHeight() });
        GuiTest::dispatchPendingMessages();
        render(*processor, 64);
        const std::vector<Bytes> sent = bytesOf(heard());
        ASSERT_GE(sent.size(), 2u) << "the moves, then where the wheel came to rest";
        EXPECT_EQ(sent.back(), c.last);
        // On the way: above the middle.
        EXPECT_GT(sent[sent.size() - 2][2], 0x40);
    }
}

TEST_F(InstrumentEditorTest, TheHostsNotesAndWheelsShowAtTheNextTick)
{
    render(*processor, 64, { { juce::MidiMessage::noteOn(1, 60, (juce::uint8) 90), 10 } });
    {
        RepaintCounter repaints(strip());
        EXPECT_EQ(repaints.count, 0) << "nothing drawn from the audio thread";
        GuiTest::tick(*editor);
        EXPECT_GT(repaints.count, 0);
    }
    EXPECT_TRUE(pixelNear(GuiTest::snapshot(*editor, "host-note"), keyPoint(60), Krelix::blue));

    render(*processor, 64, { { juce::MidiMessage::noteOn(1, 60, (juce::uint8) 0), 10 },
                             { juce::MidiMessage::pitchWheel(1, 16383), 20 } });
    heard();
    GuiTest::tick(*editor);
    EXPECT_TRUE(pixelNear(GuiTest::snapshot(*editor, "host-note-ended"), keyPoint(60), Krelix::white));
    EXPECT_EQ(strip().getPitchWheel().getSlider().getValue(), 1.0);
    // The wheel passes the host's position on to the kernel once more, unchanged.
    GuiTest::dispatchPendingMessages();
    render(*processor, 64);
    EXPECT_EQ(bytesOf(heard()), (std::vector<Bytes> { Bytes { 0xe0, 0x7f, 0x7f } }));
}

TEST_F(InstrumentEditorTest, AKeyHeldWhenTheEditorClosesIsReleased)
{
    // The window outlives the editor, as a host's does.
    juce::Component frame;
    frame.setSize(editor->getWidth(), editor->getHeight());
    frame.addAndMakeVisible(*editor);
    TestWindow window(frame);
    window.press(keyPoint(64));
    editor.reset();
    window.release();

    render(*processor, 256);
    EXPECT_EQ(bytesOf(heard()), (std::vector<Bytes> { Bytes { 0x90, 0x40, 0x64 }, Bytes { 0x80, 0x40, 0x00 } }));
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f) << "no note sounds on";
}

TEST_F(InstrumentEditorTest, AFullHandOverDropsWhatItCannotHoldAndNeverWaits)
{
    // No audio runs to drain the hand-over.
    for (int i = 0; i < 300; ++i)
        editor->noteOnUI(i % 128);
    render(*processor, 64);
    const std::vector<TestInstrumentKernel::MidiEvent> events = heard();
    ASSERT_EQ(events.size(), MidiHandOver::capacity);
    EXPECT_EQ(events.back().bytes, (Bytes { 0x90, (uint8_t) ((MidiHandOver::capacity - 1) % 128), 0x64 }));

    editor->noteOnUI(1);
    render(*processor, 64);
    EXPECT_EQ(bytesOf(heard()), (std::vector<Bytes> { Bytes { 0x90, 0x01, 0x64 } })) << "room again once drained";
}
