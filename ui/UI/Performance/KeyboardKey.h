#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class KeyboardKeyDelegate;

// One key of the on-screen keyboard: plays its note while the pointer holds it down, and lights
// while its note plays, from the pointer or from the host.
//
// Threads: noteOn and noteOff may run on the audio thread (the host's notes); they only store the
// flags, and raise needsRepaint last (release). update(), on the editor's tick, lowers it
// (acquire) and repaints. Everything else runs on the message thread.
class KeyboardKey : public juce::Component
{
public:
    // The delegate may be null: the key then only lights.
    KeyboardKey(KeyboardKeyDelegate* delegate, int note);
    ~KeyboardKey() override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // Any thread. alternative lights the key in the second colour instead.
    void noteOn(bool alternative) noexcept;
    void noteOff(bool alternative) noexcept;
    void setIsSpecialKey(bool special, juce::Colour colour);
    void update();

    // Ends the note of a key that the pointer still holds, as a release would: a key deleted
    // while pressed gets no release of its own.
    void releasePointer();

    int getNote() const noexcept { return note; }
    bool getIsBlack() const noexcept { return isBlack; }
    bool getIsPlaying() const noexcept { return isPlaying.load(std::memory_order_relaxed); }

private:
    void release();

    KeyboardKeyDelegate* const delegate; // not owned
    const int note;
    const bool isBlack;
    bool isHovered = false;
    std::atomic<bool> isPlaying { false };
    std::atomic<bool> isPlayingAlt { false };
    bool isSpecial = false;
    juce::Colour specialColour = Krelix::red;
    std::atomic<bool> needsRepaint { false };
    bool heldByPointer = false;

    static_assert(std::atomic<bool>::is_always_lock_free, "the audio thread never waits");
};
