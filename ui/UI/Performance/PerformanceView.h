#pragma once

#include "ui/Processors/InstrumentProcessorDelegate.h"
#include "ui/UI/Performance/KeyboardView.h"
#include "ui/UI/Performance/WheelView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class KeyboardKeyDelegate;

// The strip along the bottom of an instrument's editor: the pitch wheel, the modulation wheel and
// the keyboard, left to right. As the processor's delegate it mirrors the host's notes and wheels
// (those calls run on the audio thread and only store); the editor's tick shows them.
class PerformanceView : public juce::Component, public InstrumentProcessorDelegate
{
public:
    // Either delegate may be null.
    PerformanceView(KeyboardKeyDelegate* keyDelegate, WheelViewDelegate* wheelDelegate);
    ~PerformanceView() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // InstrumentProcessorDelegate: audio thread.
    void noteOnMIDI(int note, bool alternative) override;
    void noteOffMIDI(int note, bool alternative) override;
    void pitchWheelMIDI(float position) override;
    void modWheelMIDI(float position) override;

    // The editor's tick: the keys, then the pitch and the modulation wheel.
    void update();
    void setSpecialKeys(const std::vector<int>& notes);
    void setSpecialKeys(const std::vector<std::pair<std::vector<int>, juce::Colour>>& groups);

    KeyboardView& getKeyboard() { return *keyboard; }
    WheelView& getPitchWheel() { return *pitchWheel; }
    WheelView& getModWheel() { return *modWheel; }

private:
    static constexpr int margin = 2;

    std::unique_ptr<KeyboardView> keyboard;
    std::unique_ptr<WheelView> pitchWheel;
    std::unique_ptr<WheelView> modWheel;
    int wheelWidth = 24; // a wheel with its margins; follows the strip's width
};
