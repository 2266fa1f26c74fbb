#include "EditorTestFixture.h"
#include "support/ControlFixture.h"
#include "support/GuiTest.h"
#include "support/TestWindow.h"
#include "ui/UI/Performance/PerformanceView.h"

#include <algorithm>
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
        Bytes held;   // what the kernel hears while the wheel is held there
        std::vector<Bytes> released;
    };
    const Case cases[] = {
        { "a bent pitch wheel let go sends the middle, 8192", strip().getPitchWheel(), -0.5f, { 0xe0, 0x7f, 0x7f },
          { { 0xe0, 0x00, 0x40 } } },
        { "the modulation wheel pushed to its top stays there", strip().getModWheel(), -0.5f, { 0xb0, 0x01, 0x7f }, {} },
    };
    TestWindow window(*editor);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::Rectangle<float> bounds = (c.wheel.getBounds() + strip().getPosition()).toFloat();
        window.press(bounds.getCentre());
        window.drag({ bounds.getCentreX(), bounds.getCentreY() - 0.25f * bounds.getHeight() });
        window.drag({ bounds.getCentreX(), bounds.getY() + c.dragTo * bounds.getHeight() });
        render(*processor, 64);
        // The moves of a block reach the kernel as the wheel's latest position.
        EXPECT_EQ(bytesOf(heard()), std::vector<Bytes> { c.held });
        window.release();
        GuiTest::dispatchPendingMessages();
        render(*processor, 64);
        EXPECT_EQ(bytesOf(heard()), c.released);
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

TEST_F(InstrumentEditorTest, AFullHandOverStillTakesEveryReleaseAndTheWheelsLastPositions)
{
    // No audio runs to drain the hand-over (a suspended host) while a key is held, other keys are
    // played and both wheels are moved, until nothing more fits.
    editor->noteOnUI(64);
    for (int i = 0; i < 300; ++i)
    {
        editor->noteOnUI(i % 128 == 64 ? 65 : i % 128);
        editor->noteOffUI(i % 128 == 64 ? 65 : i % 128);
        editor->onWheelValueChanged(WheelViewDelegate::pitchWheel, (float) (i % 100) / 100.0f);
        editor->onWheelValueChanged(WheelViewDelegate::modWheel, (float) (i % 100) / 100.0f);
    }
    editor->onWheelValueChanged(WheelViewDelegate::pitchWheel, 0.5f); // let go
    editor->onWheelValueChanged(WheelViewDelegate::modWheel, 0.3f);
    editor->noteOffUI(64);

    render(*processor, 64);
    const std::vector<Bytes> sent = bytesOf(heard());
    ASSERT_EQ(sent.size(), MidiHandOver::capacity + 2);
    // Whatever note-on got in was released, the held key last of all.
    std::vector<int> sounding(128, 0);
    for (const Bytes& b : sent)
        if ((b[0] & 0xf0) == 0x90)
            ++sounding[b[1]];
        else if ((b[0] & 0xf0) == 0x80)
            --sounding[b[1]];
    EXPECT_EQ(std::count(sounding.begin(), sounding.end(), 0), 128);
    EXPECT_EQ(sent[MidiHandOver::capacity - 1], (Bytes { 0x80, 0x40, 0x00 }));
    // Then the wheels where they were left: the pitch wheel at rest, the modulation wheel at 38.
    EXPECT_EQ(sent[MidiHandOver::capacity], (Bytes { 0xe0, 0x00, 0x40 }));
    EXPECT_EQ(sent[MidiHandOver::capacity + 1], (Bytes { 0xb0, 0x01, 38 }));
    render(*processor, 256);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f) << "no note sounds on";

    editor->noteOnUI(1);
    render(*processor, 64);
    EXPECT_EQ(bytesOf(heard()), (std::vector<Bytes> { Bytes { 0x90, 0x01, 0x64 } })) << "room again once drained";
}
