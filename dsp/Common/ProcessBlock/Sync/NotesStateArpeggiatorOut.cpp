/*
 * Collects the arpeggiator's generated note events for a block. addNoteOff appends velocity-0
 * entries stamped with the note-on they end, and noteOffOffset finds such an entry's offset.
 * takeEvents copies one span of another list's events into this one. notesProcessed runs after the
 * list is read: under clearAll it empties the list, otherwise it drops only the note numbers that
 * got note-offs.
 */
#include "dsp/Common/ProcessBlock/Sync/NotesStateArpeggiatorOut.h"

#include <algorithm>

NotesStateArpeggiatorOut::NotesStateArpeggiatorOut(size_t capacity) : NotesState(capacity)
{
    // Reserved here so that the capped push_back in addNoteOff never reallocates.
    pendingNoteOffs.reserve(getCapacity());
}

void NotesStateArpeggiatorOut::notesProcessed()
{
    if (clearAll)
        removeAll();
    else
    {
        for (uint32_t note : pendingNoteOffs)
            removeNote(note, false);
        pendingNoteOffs.clear();
    }
    NotesState::notesProcessed();
}

void NotesStateArpeggiatorOut::addNoteOff(uint32_t note, uint32_t channel, int64_t position, float keyTrack,
                                          float value, int64_t order)
{
    if (order == 0)
    {
        const auto& list = getNotes();
        // Searched from the back, so the stamp is that of the latest entry of this number.
        const auto last = std::find_if(list.rbegin(), list.rend(), [note](const Note& n) { return n.note == note; });
        order = last != list.rend() ? last->order : 0;
    }

    Note entry;
    entry.note = note;
    entry.velocity = 0;
    entry.channel = channel;
    entry.keyTrack = keyTrack;
    entry.value = value;
    entry.offset = clampOffset(position);
    entry.order = order;
    entry.sustained = false;
    append(entry);
    setChanged();

    // removeNote drops every entry of a number, so naming a number once is enough, and the list
    // of names stays within the capacity reserved for it.
    if (!clearAll && pendingNoteOffs.size() < getCapacity()
        && std::find(pendingNoteOffs.begin(), pendingNoteOffs.end(), note) == pendingNoteOffs.end())
        pendingNoteOffs.push_back(note);
}

int64_t NotesStateArpeggiatorOut::noteOffOffset(uint32_t note, int64_t order) const noexcept
{
    for (const auto& n : getNotes())
        if (n.velocity == 0 && n.note == note && (order == 0 || n.order == order))
            return n.offset;
    return -1;
}

void NotesStateArpeggiatorOut::takeEvents(const NotesStateArpeggiatorOut& events, int64_t begin, int64_t end)
{
    for (const Note& n : events.getNotes())
    {
        if (n.offset < begin || n.offset >= end)
            continue;
        Note entry = n;
        // An entry at offset 300, taken with begin 256, lands at 44.
        entry.offset = n.offset - begin;
        append(entry);
        if (entry.velocity != 0)
            insertHeld(entry.note);
        setChanged();
    }
}
