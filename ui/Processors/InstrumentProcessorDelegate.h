#pragma once

#include "ui/Processors/MidiProcessorDelegate.h"

// Receives the notes and wheel moves that the host plays, so an on-screen keyboard and its
// wheels move with them. Called on the audio thread: an implementation only stores values and
// flags for its own timer to apply.
class InstrumentProcessorDelegate : public MidiProcessorDelegate
{
public:
    ~InstrumentProcessorDelegate() override = default;

    virtual void noteOnMIDI(int note, bool alternative) = 0;
    virtual void noteOffMIDI(int note, bool alternative) = 0;
    // Wheel positions from 0 to 1.
    virtual void pitchWheelMIDI(float position) = 0;
    virtual void modWheelMIDI(float position) = 0;
};
