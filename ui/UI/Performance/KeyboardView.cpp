/*
 * Builds one key per MIDI note, lays the keys out in a row and forwards note and highlight calls
 * to them. The constructor creates the keys in note order and counts the white ones, which
 * resized() needs to work out key widths. The note, update, highlight and release calls reach keys
 * by their note index. Note numbers outside 0 to keyCount - 1 are skipped, not passed on.
 */
#include "ui/UI/Performance/KeyboardView.h"

KeyboardView::KeyboardView(KeyboardKeyDelegate* delegate)
{
    keys.reserve(keyCount);
    for (int note = 0; note < keyCount; ++note)
    {
        keys.push_back(std::make_unique<KeyboardKey>(delegate, note));
        // whiteKeyCount is the divisor for every key width in resized(), so it has to be complete
        // before the first layout.
        if (!keys.back()->getIsBlack())
            ++whiteKeyCount;
    }
    // White keys first, so that the black keys lie on top and take the clicks where they overlap.
    for (const bool black : { false, true })
        for (auto& key : keys)
            if (key->getIsBlack() == black)
                addAndMakeVisible(*key);
}

KeyboardView::~KeyboardView() = default;

void KeyboardView::resized()
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float whites = (float) whiteKeyCount;
    // Black and white keys get this same truncated width.
    const int keyWidth = (int) (width / whites);
    // Tracking the edge as a fraction of the total, not by adding up keyWidth, keeps the
    // truncation of each key from piling up across the row.
    float position = 0.0f; // white keys to the left of the next key
    for (auto& key : keys)
    {
        if (key->getIsBlack())
        {
            // The left edge is half a white key before the boundary, so the key is centred on it.
            // Example: width 750 and 75 white keys give keyWidth 10. A black key after one white
            // key has position 1, so its left edge is (1 - 0.5) / 75 * 750 = 5 and it spans 5 to
            // 15 around the boundary at 10.
            key->setBounds((int) ((position - 0.5f) / whites * width), 0, keyWidth, (int) (0.65f * height));
        }
        else
        {
            key->setBounds((int) (position / whites * width), 0, keyWidth, (int) height);
            position += 1.0f;
        }
    }
}

void KeyboardView::noteOnMIDI(int note, bool alternative) noexcept
{
    // keys is indexed by note, so this range check is the only thing keeping bad host data from
    // indexing past the vector.
    if (note >= 0 && note < keyCount)
        keys[(size_t) note]->noteOn(alternative);
}

void KeyboardView::noteOffMIDI(int note, bool alternative) noexcept
{
    if (note >= 0 && note < keyCount)
        keys[(size_t) note]->noteOff(alternative);
}

void KeyboardView::update()
{
    for (auto& key : keys)
        key->update();
}

void KeyboardView::setSpecialKeys(const std::vector<int>& notes)
{
    // A plain list becomes a single red group.
    setSpecialKeys({ { notes, Krelix::red } });
}

void KeyboardView::setSpecialKeys(const std::vector<std::pair<std::vector<int>, juce::Colour>>& groups)
{
    // Every key is unmarked first, so a key in no group loses an earlier mark. A note listed in
    // two groups is set twice, and the later group's colour is applied last.
    for (auto& key : keys)
        key->setIsSpecialKey(false, Krelix::red);
    for (const auto& [notes, colour] : groups)
        for (const int note : notes)
            if (note >= 0 && note < keyCount)
                keys[(size_t) note]->setIsSpecialKey(true, colour);
}

void KeyboardView::releasePointer()
{
    for (auto& key : keys)
        key->releasePointer();
}
