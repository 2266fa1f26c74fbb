#include "ui/Editors/InstrumentEditor.h"

#include "dsp/Common/DSPKernel.h"
#include "dsp/Common/MidiBytes.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/Processors/InstrumentProcessor.h"
#include "ui/UI/Performance/PerformanceView.h"

#include <cmath>

namespace
{
constexpr uint8_t onScreenVelocity = 100;

double tenthsOfMilliseconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 10.0;
}
} // namespace

InstrumentEditor::InstrumentEditor(InstrumentProcessor& processor, PluginDesign* design, ContainerBuilder* builder)
    : Editor(processor, design, builder),
      instrumentProcessor(processor),
      performanceView(std::make_unique<PerformanceView>(this, this))
{
    instrumentProcessor.setDelegate(performanceView.get());
    addAndMakeVisible(*performanceView);
    resized();
    timeOrigin = tenthsOfMilliseconds();
}

InstrumentEditor::~InstrumentEditor()
{
    // Waits for an audio pass that may be inside the strip.
    instrumentProcessor.setDelegate(nullptr);
    // A key still held gets no release once its window is gone; its note would sound on.
    performanceView->getKeyboard().releasePointer();
    performanceView.reset();
}

void InstrumentEditor::timerCallback()
{
    Editor::timerCallback();
    performanceView->update();
}

void InstrumentEditor::resized()
{
    Editor::resized();
    const float keyboardHeight = CommonLookAndFeel::getKeyboardHeight();
    performanceView->setBounds(0, (int) ((float) getHeight() - keyboardHeight), getWidth(), (int) keyboardHeight);
}

void InstrumentEditor::noteOnUI(int note)
{
    send(MidiBytes::noteOn, (uint8_t) (note & 0x7f), onScreenVelocity);
}

void InstrumentEditor::noteOffUI(int note)
{
    send(MidiBytes::noteOff, (uint8_t) (note & 0x7f), 0);
}

void InstrumentEditor::onWheelValueChanged(WheelType type, float value)
{
    switch (type)
    {
        case pitchWheel:
        {
            const long position = juce::jlimit(0L, 16383L, std::lround(value * 16383.0f));
            send(MidiBytes::pitchWheel, (uint8_t) (position & 0x7f), (uint8_t) (position >> 7));
            break;
        }
        case modWheel:
            send(MidiBytes::controlChange, MidiBytes::modulationWheel,
                 (uint8_t) juce::jlimit(0L, 127L, std::lround(value * 127.0f)));
            break;
        default: break;
    }
}

void InstrumentEditor::send(uint8_t status, uint8_t data1, uint8_t data2)
{
    const uint8_t bytes[] = { status, data1, data2 };
    const auto stamp = (int64_t) (tenthsOfMilliseconds() - timeOrigin);
    // A note-on is dropped when the hand-over has no room for it: the audio thread has stopped
    // draining, and waiting here would freeze the window. Releases and wheels always get in.
    instrumentProcessor.getKernel()->postMidi(bytes, sizeof(bytes), stamp);
}

void InstrumentEditor::setSpecialKeys(std::vector<int>& notes)
{
    performanceView->setSpecialKeys(notes);
}

void InstrumentEditor::setSpecialKeys(std::vector<std::pair<std::vector<int>, juce::Colour>>& groups)
{
    performanceView->setSpecialKeys(groups);
}
