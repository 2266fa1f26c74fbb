#pragma once

#include "ui/Editors/Editor.h"
#include "ui/UI/Performance/KeyboardKeyDelegate.h"
#include "ui/UI/Performance/WheelViewDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class InstrumentProcessor;
class PerformanceView;

// The editor of an instrument: the editor window with the keyboard and wheels along its bottom
// edge. Keys and wheels play the instrument, and move with the notes and wheels that the host
// plays.
//
// Threads. Presses and wheel moves arrive on the message thread and become MIDI messages on
// channel 1, posted into the kernel's MIDI hand-over, which the audio thread drains at the start
// of its next block. They are stamped in tenths of a millisecond since the editor was built.
// While the audio thread does not drain (a suspended host), the hand-over never makes the window
// wait: it drops the note-ons it has no room for, but always takes a key's release and the wheels'
// positions, of which the latest counts. The strip is the processor's delegate for
// the host's notes and wheels from construction until the destructor clears it, which waits out
// an audio pass in flight, so no call reaches the strip once it is deleted.
class InstrumentEditor : public Editor, public KeyboardKeyDelegate, public WheelViewDelegate
{
public:
    // Takes ownership of the design; the builder is deleted before the constructor returns.
    InstrumentEditor(InstrumentProcessor& processor, PluginDesign* design, ContainerBuilder* builder);
    ~InstrumentEditor() override;

    void timerCallback() override;
    void resized() override;

    // KeyboardKeyDelegate: note on with velocity 100, note off with velocity 0.
    void noteOnUI(int note) override;
    void noteOffUI(int note) override;
    // WheelViewDelegate: the pitch wheel from 0 to 16383, the modulation wheel as controller 1
    // from 0 to 127.
    void onWheelValueChanged(WheelType type, float value) override;

    void setSpecialKeys(std::vector<int>& notes);
    void setSpecialKeys(std::vector<std::pair<std::vector<int>, juce::Colour>>& groups);

    PerformanceView& getPerformanceView() const noexcept { return *performanceView; }

private:
    void send(uint8_t status, uint8_t data1, uint8_t data2);

    InstrumentProcessor& instrumentProcessor;
    std::unique_ptr<PerformanceView> performanceView;
    double timeOrigin = 0.0; // the high-resolution millisecond counter x 10 when built
};
