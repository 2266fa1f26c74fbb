#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// One held note, or one note event of the arpeggiator's output (velocity 0 is a note-off there).
struct Note
{
    uint32_t note = 0;
    uint32_t velocity = 0;
    uint32_t channel = 0;
    float keyTrack = 0.0f;  // (note - 60) / 60, shaped by the key-track curve
    float value = 0.0f;     // from the note value callback, shaped by its curve
    int64_t offset = 0;     // sample offset in the block, 0..8192
    int64_t order = 0;      // stamp from NotesState::noteIterator
    bool sustained = false; // released while the sustain pedal was held
};

// The notes currently held, in the order they were pressed, with the sustain pedal's logic.
//
// Threads: every call runs on the audio thread; notes played from other threads reach the owning
// kernel through its MIDI hand-over and are applied at the start of a block. Once constructed
// nothing here allocates (notesForChannel aside): the list and the set of held numbers are
// reserved for `capacity` entries, and a full list makes room by dropping its oldest sustained
// entry (or, with none sustained, its oldest entry).
class NotesState
{
public:
    static constexpr size_t defaultCapacity = 512;
    static constexpr int64_t maxOffset = 8192;

    explicit NotesState(size_t capacity = defaultCapacity);
    virtual ~NotesState() = default;

    NotesState(const NotesState&) = delete;
    NotesState& operator=(const NotesState&) = delete;

    // The voice manager calls it after it has read the block's changes.
    virtual void notesProcessed();

    void addNote(uint32_t note, uint32_t velocity, uint32_t channel, int64_t offset);
    void removeNote(uint32_t note, bool force);
    void setSustainState(bool on);
    void removeAll();
    // Every note of the channel as by its note-off; with force, those the pedal holds too.
    void releaseChannel(uint32_t channel, bool force);

    // A copy; allocates, so not for the audio thread. hasNotesOnChannel answers the common
    // question without one.
    std::vector<Note> notesForChannel(uint32_t channel) const;
    bool hasNotesOnChannel(uint32_t channel) const noexcept;

    const std::vector<Note>& getNotes() const noexcept { return notes; }
    // The numbers of the held notes (sustained ones included), ascending, each once.
    const std::vector<uint32_t>& getHeld() const noexcept { return held; }
    bool isHeld(uint32_t note) const noexcept;
    bool hasChanged() const noexcept { return changed; }
    bool getSustainState() const noexcept { return sustain; }
    // The note whose release emptied the list, and its channel.
    uint32_t getLastNote() const noexcept { return lastNote; }
    uint32_t getLastChannel() const noexcept { return lastChannel; }
    size_t getCapacity() const noexcept { return capacity; }

    // The amounts live with the owner (the MIDI kernel); null or 0 leaves the values unshaped.
    void setKeyTrackCurve(const float* amount) noexcept { keyTrackCurve = amount; }
    void setNoteValueCurve(const float* amount) noexcept { noteValueCurve = amount; }
    // Called with the number of entries held before the new one. Set it before audio runs.
    void setNoteValueCallback(std::function<float(int)> callback) { noteValueCallback = std::move(callback); }
    const float* getKeyTrackCurve() const noexcept { return keyTrackCurve; }
    const float* getNoteValueCurve() const noexcept { return noteValueCurve; }
    const std::function<float(int)>& getNoteValueCallback() const noexcept { return noteValueCallback; }

    // Order stamps, shared by every NotesState of the process: plug-in instances run on parallel
    // audio threads, hence atomic.
    static std::atomic<int64_t> noteIterator;

protected:
    static int64_t clampOffset(int64_t offset) noexcept;
    // Appends an entry, first dropping one when the list is full.
    void append(const Note& entry);
    void setChanged() noexcept { changed = true; }
    void insertHeld(uint32_t note);

private:
    void makeRoom();
    void eraseHeld(uint32_t note);

    uint32_t lastNote = 60;
    uint32_t lastChannel = 0;
    bool sustain = false;
    const float* keyTrackCurve = nullptr;
    const float* noteValueCurve = nullptr;
    std::function<float(int)> noteValueCallback;
    std::vector<Note> notes;
    std::vector<uint32_t> held; // sorted: a set without a node allocation per note
    bool changed = false;
    size_t capacity;
};
