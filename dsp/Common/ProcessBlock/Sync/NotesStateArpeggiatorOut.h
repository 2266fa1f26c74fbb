#pragma once

#include "dsp/Common/ProcessBlock/Synths/NotesState.h"

// The arpeggiator's generated note events of one block: note-ons (velocity 1..127) and note-offs
// (velocity 0), each at its sample offset. With clearAll the list is emptied once the voice
// manager has read it, so it only ever holds the current block's events.
class NotesStateArpeggiatorOut : public NotesState
{
public:
    // Generous: one block can start and end many short steps.
    static constexpr size_t defaultCapacity = 4096;

    explicit NotesStateArpeggiatorOut(size_t capacity = defaultCapacity);

    void notesProcessed() override;

    // A note-off entry. It carries the order stamp of the note-on it ends: `order` when that is
    // known (non-zero), else the stamp of the last entry of that number in the list (0 if none).
    void addNoteOff(uint32_t note, uint32_t channel, int64_t position, float keyTrack, float value, int64_t order = 0);

    // The offset of this block's note-off entry for the note-on stamped `order` (any note-off of
    // that number when order is 0), or -1 when there is none. A voice released in a later block
    // than its note started ends here, not at its stale note-on offset.
    int64_t noteOffOffset(uint32_t note, int64_t order) const noexcept;

    // Appends the entries of `events` that lie at offsets begin to end - 1, in their order and with
    // their stamps, their offsets now counted from begin: one part of a block's events, to be
    // handed to the voices on its own.
    void takeEvents(const NotesStateArpeggiatorOut& events, int64_t begin, int64_t end);

    bool clearAll = true;

private:
    std::vector<uint32_t> pendingNoteOffs;
};
