#pragma once

// The base of the interfaces through which a processor reports the MIDI it receives.
class MidiProcessorDelegate
{
public:
    virtual ~MidiProcessorDelegate() = default;
};
