/*
 * Drives one on-screen key. A pointer press plays its note and its release ends it, through the
 * delegate, and host notes light the key through atomic flags. noteOn, noteOff and setIsSpecialKey
 * only raise needsRepaint, and update repaints on the editor's tick, while pointer events repaint
 * at once. paint picks the colour in this order: the alternative note, then a playing note, then
 * the special colour and hover.
 */
#include "ui/UI/Performance/KeyboardKey.h"

#include "ui/UI/MusicUtils.h"
#include "ui/UI/Performance/KeyboardKeyDelegate.h"

KeyboardKey::KeyboardKey(KeyboardKeyDelegate* delegate, int note)
    : delegate(delegate), note(note), isBlack(MusicUtils::isNoteAccidental(note))
{
}

KeyboardKey::~KeyboardKey() = default;

void KeyboardKey::mouseEnter(const juce::MouseEvent&)
{
    isHovered = true;
    repaint();
}

void KeyboardKey::mouseExit(const juce::MouseEvent&)
{
    isHovered = false;
    repaint();
}

void KeyboardKey::mouseDown(const juce::MouseEvent&)
{
    // heldByPointer marks a press that releasePointer must still end.
    isPlaying.store(true, std::memory_order_relaxed);
    heldByPointer = true;
    repaint();
    if (delegate != nullptr)
        delegate->noteOnUI(note);
}

// The framework sends the release to the key that was pressed, wherever the pointer went: a drag
// across the keyboard plays no other key.
void KeyboardKey::mouseUp(const juce::MouseEvent&)
{
    release();
}

void KeyboardKey::releasePointer()
{
    // Only a pointer-held key is released, so a key lit by the host stays lit.
    if (heldByPointer)
        release();
}

void KeyboardKey::release()
{
    // Clears isPlaying even when the host is still playing the same note.
    isPlaying.store(false, std::memory_order_relaxed);
    heldByPointer = false;
    repaint();
    if (delegate != nullptr)
        delegate->noteOffUI(note);
}

void KeyboardKey::resized() {}

void KeyboardKey::noteOn(bool alternative) noexcept
{
    (alternative ? isPlayingAlt : isPlaying).store(true, std::memory_order_relaxed);
    // Raised after the relaxed store, so update's acquire also sees the new playing flag.
    needsRepaint.store(true, std::memory_order_release);
}

void KeyboardKey::noteOff(bool alternative) noexcept
{
    (alternative ? isPlayingAlt : isPlaying).store(false, std::memory_order_relaxed);
    needsRepaint.store(true, std::memory_order_release);
}

void KeyboardKey::setIsSpecialKey(bool special, juce::Colour colour)
{
    // The colour is stored even when special is unchanged, but it then raises no repaint.
    specialColour = colour;
    if (special == isSpecial)
        return;
    isSpecial = special;
    needsRepaint.store(true, std::memory_order_release);
}

void KeyboardKey::update()
{
    // Lowering and testing in one step means a flag raised in between is not lost.
    if (needsRepaint.exchange(false, std::memory_order_acquire))
        repaint();
}

void KeyboardKey::paint(juce::Graphics& g)
{
    juce::Colour colour = isBlack ? juce::Colours::black : Krelix::white;
    // The special colour replaces the key's base colour, and hover brightens it.
    if (isSpecial)
        colour = isHovered ? specialColour.brighter(0.2f) : specialColour;
    else if (isHovered)
        colour = isBlack ? juce::Colours::black.brighter(0.4f) : Krelix::white.darker(0.4f);

    // The alternative note wins over everything. A playing note turns a plain key blue and darkens
    // a special one.
    if (isPlayingAlt.load(std::memory_order_relaxed))
        colour = Krelix::orange;
    else if (isPlaying.load(std::memory_order_relaxed))
        colour = isSpecial ? colour.darker(0.35f) : Krelix::blue;

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    g.setColour(colour);
    // Inset by 5% of the width on each side, with a bottom gap of 5% of the width and a radius of
    // 10% of it. For w 20 and h 100 that is x 1, width 18, height 99 and radius 2.
    g.fillRoundedRectangle(0.05f * w, 0.0f, w - 0.1f * w, h - 0.05f * w, 0.1f * w);
}
