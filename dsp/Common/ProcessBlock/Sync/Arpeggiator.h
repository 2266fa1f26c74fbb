#pragma once

#include "dsp/Common/Math/RandomGenerator.h"
#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "dsp/Common/ProcessBlock/Sync/ArpeggiatorPlayMode.h"
#include "dsp/Common/ProcessBlock/Sync/NotesStateArpeggiatorOut.h"
#include "dsp/Common/ProcessBlock/Synths/NotesState.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace KrelixDSP
{
// Turns the held notes into a rhythmic sequence of generated notes, one step per clock pulse,
// written with exact sample offsets into its output state.
//
// Threads: every call runs on the audio thread, and nothing allocates once constructed: the
// sequence, the step's notes and the sounding notes live in storage reserved here. The stage
// that owns it hands parameter changes from other threads over to the audio thread before they
// reach these fields, so the sequence is never read while it is rebuilt.
class Arpeggiator : public ProcessBlock
{
public:
    // The notes of one step: one note, or all held notes in chord mode. A view into the
    // arpeggiator's storage, valid until the sequence is next rebuilt.
    struct ArpNoteGroup
    {
        const Note* notes = nullptr;
        size_t count = 0;

        size_t size() const noexcept { return count; }
        bool empty() const noexcept { return count == 0; }
        const Note& operator[](size_t i) const noexcept { return notes[i]; }
        const Note* begin() const noexcept { return notes; }
        const Note* end() const noexcept { return notes + count; }
    };

    // One generated note.
    struct ArpNote
    {
        Note note;              // the held note it was made from, octave shifts applied
        int32_t outputNote = 0; // note.note + transpose, the number sent out
        uint64_t age = 0;       // samples since it started
        bool active = true;     // false once its note-off was sent
        int64_t outputOrder = 0; // the order stamp of its note-on in the output, 0 if muted
    };

    // Storage limits. A step plays at most maxStepNotes notes, the first maxInputNotes held
    // entries are arpeggiated, and the octave range counts up to maxOctaveRange octaves.
    static constexpr size_t maxInputNotes = 128;
    static constexpr size_t maxStepNotes = 128;
    static constexpr int64_t maxOctaveRange = 10;
    static constexpr size_t maxSoundingNotes = 1024;

    // A clock sample of exactly this value advances the sequence without sounding.
    static constexpr float kMuteValue = 0.5f;

    explicit Arpeggiator(ArpeggiatorPlayModeList modes);
    // Five modes ("Normal", "Up", "Down", "Up & Down", "Random"), or sixteen when extended.
    explicit Arpeggiator(bool extended);

    void clear() override {}
    // Back to the first step with nothing sounding or pending, as first prepared; the sequence and
    // the settings stay.
    void restart() noexcept;

    // The owner calls it whenever the held notes change; rebuilds the sequence.
    void setNotesState(NotesState* held);
    // Takes the tempo; a tempo of 0 or below (or not a number) keeps the last valid one.
    void updateContext(MusicalContextStruct context, TransportStateStruct transport);
    void computeArpNotes();

    // Runs one block: a clock sample above 0 is a pulse, and the clock is written back where a
    // pulse fails its chance test. `channel` plays no part; `reset` may be null.
    void process(float* clock, unsigned long frames, unsigned long channel, float* reset);

    void trigNextNoteOn(unsigned long position, bool mute);
    void trigNoteOff(ArpNote* note, unsigned long position);
    void allNotesOff(unsigned long position);
    bool testChance();
    int clampIndex(int64_t a, int64_t n, bool extra) const noexcept;

    // The play mode in force: playModeIndex clamped to the list.
    const ArpeggiatorPlayMode& currentPlayMode() const noexcept;

    // The sequence built by the last computeArpNotes.
    size_t getNumGroups() const noexcept { return sequence.size(); }
    ArpNoteGroup getGroup(size_t step) const noexcept;
    ArpNoteGroup getBassGroup() const noexcept { return { bassNotes.data(), bassNotes.size() }; }
    const std::vector<ArpNote>& getPending() const noexcept { return pending; }
    const std::vector<ArpNote>& getSounding() const noexcept { return sounding; }
    NotesState* getInput() const noexcept { return input; }

    bool clockGate = false;      // a clock sample of -1 ends every sounding note; no gate length
    bool sync = false;           // the step length follows the tempo
    double gate = 0.5;           // note length as a fraction of the step length
    int32_t repeatCycles = 0;    // passes before falling silent until reset; 0 is no limit
    int32_t stepRepeats = 1;     // clock pulses per step
    double stepsPerQuarter = 4.0;
    float rate = 250.0f;         // free step length in milliseconds
    double velocityRandom = 0.0; // percent
    const float* velocityRandomBuffer = nullptr;
    bool fixedVelocity = false;
    double fixedVelocityValue = 100.0; // percent
    const float* fixedVelocityBuffer = nullptr;
    double chance = 100.0;       // percent of pulses kept
    int32_t stepIncrement = 1;
    int32_t indexOffset = 0;
    int32_t notesPerStep = 1;
    int32_t noteSpacing = 1;
    float velocitySpread = 0.0f; // percent
    int32_t foldExtraNotes = 0;  // 1 folds a step's extra indices back from the ends
    bool advanceOnFailedChance = false;
    bool reversedSwitch = false;
    bool thereAndBackSwitch = false;
    uint32_t playModeIndex = 0;
    int64_t octaveTranspose = 0;
    int64_t octaveRange = 0;
    bool chord = false;
    int32_t bassOctaves = 0;
    ArpeggiatorPlayModeList playModes;

    NotesStateArpeggiatorOut output;

    int32_t stepPosition = 0;
    uint64_t stepLength = 0;
    int32_t cycleCount = 0;
    bool done = false;
    int32_t pulseCounter = 0;
    double tempo = 120.0;
    int32_t transpose = 0;       // semitones
    bool resetRequested = false;
    // The chance tests, the random-each-step groups and the velocity deviations; the owning
    // kernel seeds it.
    RandomGenerator random;

private:
    void reserveStorage();
    uint64_t computeStepLength() const noexcept;
    void orderGroups(const ArpeggiatorPlayMode& mode, size_t n);
    bool take(int64_t groupIndex);
    void appendGroupToPending(size_t group);
    void appendToPending(const Note& n);
    void makeRoomInSounding(size_t incoming, unsigned long position);

    NotesState* input = nullptr;
    std::vector<Note> order;     // the held notes in playing order, before grouping
    std::vector<Note> baseNotes; // the groups of all octaves, groupSize notes each
    size_t groupSize = 1;
    std::vector<int32_t> sequence; // the steps, as indices of groups in baseNotes
    std::vector<Note> bassNotes;
    std::vector<ArpNote> pending;
    std::vector<ArpNote> sounding;
    std::vector<int32_t> pitches; // the current step's output notes, sorted
    std::mt19937 shuffler; // seeded once: a random device is too slow for the audio thread
};
} // namespace KrelixDSP
