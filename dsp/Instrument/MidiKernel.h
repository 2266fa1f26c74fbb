#pragma once

#include "dsp/Common/DSPKernel.h"
#include "dsp/Common/ProcessBlock/Synths/NotesState.h"
#include "dsp/Instrument/BufferList.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The kernel that understands MIDI 1.0 with the MPE extensions: decodes channel messages into
// held notes and per-channel expression values and calls a hook after each change; clears the
// output channels before each block and runs the note hooks once per block when notes changed.
// Every hook is empty here. Audio thread only, like the rest of the kernel's own operations: MIDI
// from other threads arrives through DSPKernel::postMidi.
class MidiKernel : public DSPKernel
{
public:
    static constexpr size_t midiChannels = 16;
    using ChannelValues = std::array<float, midiChannels>;

    MidiKernel();
    ~MidiKernel() override;

    void setup() override;
    void midiPanic() override;
    // No note is held and every controller is at rest, as in a fresh instance.
    void reset() override;
    void process(size_t frames, size_t offset, int64_t continuation) override;
    // Ignores anything that is not a complete channel message of a kind it decodes: short or
    // malformed messages, running status, system messages. Reads at most size bytes.
    void handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t position) override;

    virtual void didAddNote(int64_t timestamp);
    virtual void didRemoveNote(int64_t timestamp);
    virtual void updateNoteOffVelocity();
    virtual void updatePitchBendState();
    virtual void updateChannelPitchBendState();
    virtual void updateMPETimbreState();
    virtual void updateChannelPressureState();
    virtual void updateChannelExtraModulationState();
    virtual void updateModWheelState();
    virtual void updateXAxisState();
    virtual void updateYAxisState();
    virtual void checkNotesStateUpdate();
    virtual bool acceptsMidi();
    // All Sound Off on the channel: its notes are already dropped; whatever still sounds of them
    // stops at once.
    virtual void allSoundOff(uint32_t channel);

    // Before every rendering call; the table must outlive it.
    void setBuffers(BufferList* buffers) noexcept { outputBuffers = buffers; }
    // The note hooks run again in the next process().
    void updateNotesState() noexcept { notesChanged = true; }

    const NotesState& getNotesState() const noexcept { return notes; }
    NotesState& getNotesState() noexcept { return notes; }
    float getPitchBend() const noexcept { return pitchBend; }
    float getModWheel() const noexcept { return modWheel; }
    float getXAxis() const noexcept { return xAxis; }
    float getYAxis() const noexcept { return yAxis; }
    bool getNotesChanged() const noexcept { return notesChanged; }
    const ChannelValues& getNoteOffVelocities() const noexcept { return noteOffVelocity; }
    const ChannelValues& getChannelPitchBends() const noexcept { return channelPitchBend; }
    const ChannelValues& getChannelPressures() const noexcept { return channelPressure; }
    const ChannelValues& getTimbres() const noexcept { return timbre; }
    const ChannelValues& getExtraModulations() const noexcept { return extraModulation; }

    // Settings an instrument may change before audio runs.
    float keyTrackCurve = 0.0f;
    float velocityCurve = 0.0f; // 0 leaves note-on velocities as played
    float noteValueCurve = 0.0f;
    bool relativeTimbre = false;

protected:
    BufferList* outputBuffers = nullptr;
    NotesState notes;
    float pitchBend = 0.0f; // -1..1, channel 1
    float modWheel = 0.0f;  // 0..1
    float xAxis = 0.0f;     // -1..1, controller 113
    float yAxis = 0.0f;     // -1..1, controller 114
    bool notesChanged = false;
    ChannelValues noteOffVelocity {};  // 0..1
    ChannelValues channelPitchBend {}; // semitones, -48..48, channels 2 to 16
    ChannelValues channelPressure {};  // 0..1
    ChannelValues timbre {};           // 0..1, or -1..1 in relative mode
    ChannelValues extraModulation {};  // -1..1, controller 75
    ChannelValues timbreAtNoteOn {};   // the channel's last controller 74 when its latest note began
    ChannelValues lastTimbre {};       // the channel's last controller 74, 0..1

private:
    void handleNoteOn(uint32_t channel, uint8_t note, uint8_t velocity, int64_t timestamp);
    void handleControlChange(uint32_t channel, uint8_t controller, uint8_t value, int64_t timestamp);
    void resetControllers(uint32_t channel);
};
