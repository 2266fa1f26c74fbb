#include "ui/UI/MusicUtils.h"

juce::String MusicUtils::noteNumberToNoteName(int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Folded into 0..11 for any note, so a stray negative value can never index before the table.
    const int pitchClass = ((note % 12) + 12) % 12;
    return juce::String(names[pitchClass]) + juce::String((double) (note / 12 - 1));
}

bool MusicUtils::isNoteAccidental(int note)
{
    switch (note % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}
