/*
 * Keeps the held notes in press order next to a sorted, duplicate-free list of their numbers, and
 * applies the sustain pedal on top of them. While the pedal is down, a release only marks entries
 * sustained; lifting the pedal releases each marked number. addNote, removeNote and removeAll keep
 * the two lists in step and raise the changed flag, which notesProcessed lowers once the reader
 * has taken the block's changes. Each new entry gets a process-wide order stamp, a key-track value
 * and a callback value, and a full list drops one entry through makeRoom before the append.
 */
#include "dsp/Common/ProcessBlock/Synths/NotesState.h"

#include "dsp/Common/Math/DSPMath.h"

#include <algorithm>

// Stamps start at 1, so a Note still carrying its default order of 0 was never stamped.
std::atomic<int64_t> NotesState::noteIterator { 1 };

// A capacity of 0 becomes 1, so makeRoom is only reached with at least one entry to drop.
NotesState::NotesState(size_t cap) : capacity(std::max<size_t>(cap, 1))
{
    notes.reserve(capacity);
    held.reserve(capacity);
}

void NotesState::notesProcessed() { changed = false; }

// For example, -5 becomes 0 and 10000 becomes 8192.
int64_t NotesState::clampOffset(int64_t offset) noexcept { return std::clamp<int64_t>(offset, 0, maxOffset); }

void NotesState::addNote(uint32_t note, uint32_t velocity, uint32_t channel, int64_t offset)
{
    // A repeated identical event replaces its entry instead of doubling it (the offset compared
    // as given, before clamping).
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&](const Note& n) {
                                   return n.note == note && n.velocity == velocity && n.channel == channel
                                          && n.offset == offset;
                               }),
                notes.end());

    Note entry;
    entry.note = note;
    entry.velocity = velocity;
    entry.channel = channel;
    // Middle C (60) gives 0, note 120 gives 1 and note 0 gives -1, so note 127 reaches about
    // 1.117.
    entry.keyTrack = ((float) note - 60.0f) / 60.0f;
    if (keyTrackCurve != nullptr && *keyTrackCurve != 0.0f)
        entry.keyTrack = KrelixDSP::responseCurve(entry.keyTrack, *keyTrackCurve);
    // The callback sees the count after the duplicate was removed but before append may drop an
    // entry.
    entry.value = noteValueCallback ? noteValueCallback((int) notes.size()) : 0.0f;
    if (noteValueCurve != nullptr && *noteValueCurve != 0.0f)
        entry.value = KrelixDSP::responseCurve(entry.value, *noteValueCurve);
    // Relaxed ordering suffices: the counter only has to hand out distinct, increasing stamps.
    entry.order = noteIterator.fetch_add(1, std::memory_order_relaxed);
    entry.offset = clampOffset(offset);
    entry.sustained = false;

    append(entry);
    // The number goes into held once, however many entries share it on other channels or
    // velocities.
    insertHeld(note);
    changed = true;
}

void NotesState::removeNote(uint32_t note, bool force)
{
    // Under the pedal nothing leaves either list and changed stays as it was.
    if (sustain && !force)
    {
        for (auto& n : notes)
            if (n.note == note)
                n.sustained = true;
        return;
    }

    // Every entry with this number goes, on any channel.
    for (auto it = notes.begin(); it != notes.end();)
    {
        if (it->note != note)
        {
            ++it;
            continue;
        }
        const uint32_t channel = it->channel;
        it = notes.erase(it);
        // Only the removal that empties the list updates lastNote and lastChannel.
        if (notes.empty())
        {
            lastNote = note;
            lastChannel = channel;
        }
    }
    // No entry with this number remains after the loop, so its number leaves held unconditionally.
    eraseHeld(note);
    changed = true;
}

void NotesState::setSustainState(bool on)
{
    sustain = on;
    if (on)
        return;
    // removeNote erases while we walk, so the sustained numbers are taken one at a time in list
    // order instead of being collected into a second list.
    for (;;)
    {
        const auto it = std::find_if(notes.begin(), notes.end(), [](const Note& n) { return n.sustained; });
        if (it == notes.end())
            break;
        // The pedal is already off here, so each call erases every entry of that number and the
        // loop ends once none is marked.
        removeNote(it->note, false);
    }
}

void NotesState::releaseChannel(uint32_t channel, bool force)
{
    // One number at a time, as note-offs come: removeNote erases while we walk, and an entry the
    // pedal now holds is passed over.
    for (;;)
    {
        const auto it = std::find_if(notes.begin(), notes.end(), [channel, force](const Note& n) {
            return n.channel == channel && (force || !n.sustained);
        });
        if (it == notes.end())
            break;
        // When the pedal is down and force is off, removeNote only marks the entries sustained,
        // the search then skips them, and the loop ends.
        removeNote(it->note, force);
    }
}

void NotesState::removeAll()
{
    notes.clear();
    held.clear();
    changed = true;
    // The pedal is dropped with the notes, so no entry stays marked sustained afterwards.
    sustain = false;
}

std::vector<Note> NotesState::notesForChannel(uint32_t channel) const
{
    std::vector<Note> found;
    for (const auto& n : notes)
        if (n.channel == channel)
            found.push_back(n);
    return found;
}

bool NotesState::hasNotesOnChannel(uint32_t channel) const noexcept
{
    return std::any_of(notes.begin(), notes.end(), [channel](const Note& n) { return n.channel == channel; });
}

// This depends on held staying ascending, which insertHeld and eraseHeld maintain.
bool NotesState::isHeld(uint32_t note) const noexcept { return std::binary_search(held.begin(), held.end(), note); }

void NotesState::append(const Note& entry)
{
    if (notes.size() >= capacity)
        makeRoom();
    notes.push_back(entry);
}

void NotesState::makeRoom()
{
    // A sustained entry only rings on under the pedal, so it is the cheapest loss.
    auto victim = std::find_if(notes.begin(), notes.end(), [](const Note& n) { return n.sustained; });
    if (victim == notes.end())
        victim = notes.begin();
    const uint32_t number = victim->note;
    notes.erase(victim);
    // Another entry may share the number on a different channel; in that case the number stays in
    // held.
    if (std::none_of(notes.begin(), notes.end(), [number](const Note& n) { return n.note == number; }))
        eraseHeld(number);
}

void NotesState::insertHeld(uint32_t note)
{
    // Inserting at the lower bound keeps held ascending, and the equality test keeps each number
    // to one slot.
    const auto it = std::lower_bound(held.begin(), held.end(), note);
    if (it == held.end() || *it != note)
        held.insert(it, note);
}

void NotesState::eraseHeld(uint32_t note)
{
    const auto it = std::lower_bound(held.begin(), held.end(), note);
    if (it != held.end() && *it == note)
        held.erase(it);
}
