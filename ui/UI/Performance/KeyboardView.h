#pragma once

#include "ui/UI/Performance/KeyboardKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class KeyboardKeyDelegate;

// The 128 keys of the on-screen keyboard, MIDI notes 0 to 127, in a row of 75 white keys with the
// black keys on top of them. Black keys are as wide as white keys, centred on the boundary
// between their neighbours, and 0.65 of the height tall.
class KeyboardView : public juce::Component
{
public:
    static constexpr int keyCount = 128;

    // The delegate may be null; it receives every key's presses.
    explicit KeyboardView(KeyboardKeyDelegate* delegate);
    ~KeyboardView() override;

    void resized() override;

    // Any thread (the host's notes): light or darken a key; notes outside 0..127 are ignored.
    void noteOnMIDI(int note, bool alternative) noexcept;
    void noteOffMIDI(int note, bool alternative) noexcept;
    // The editor's tick: repaints the keys whose state changed.
    void update();
    // Message thread: marks these notes (0 to 127) in red, or each group's notes in its colour;
    // every other key is unmarked.
    void setSpecialKeys(const std::vector<int>& notes);
    void setSpecialKeys(const std::vector<std::pair<std::vector<int>, juce::Colour>>& groups);
    // Ends the note of any key the pointer still holds.
    void releasePointer();

    KeyboardKey& getKey(int note) { return *keys[(size_t) note]; }
    int getWhiteKeyCount() const noexcept { return whiteKeyCount; }

private:
    std::vector<std::unique_ptr<KeyboardKey>> keys; // index = note
    int whiteKeyCount = 0;
};
