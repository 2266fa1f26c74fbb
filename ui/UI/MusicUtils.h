#pragma once

#include <juce_core/juce_core.h>

// Note names for read-outs and the black-key test of the on-screen keyboard.
class MusicUtils
{
public:
    // "C4" for note 60: pitch-class name followed by the octave (note / 12 - 1).
    static juce::String noteNumberToNoteName(int note);
    static bool isNoteAccidental(int note);
};
