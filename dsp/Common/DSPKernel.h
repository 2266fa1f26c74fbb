#pragma once

#include "dsp/Common/MidiHandOver.h"
#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/ParameterHandOver.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/Parameters/ParameterList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The base of the audio engine: owns the instrument's parameter list, turns UI values into DSP
// values and ramps, keeps the sample rate, channel count, ramp length, the host's musical context
// and transport, and the display values that the audio thread hands to the editor.
//
// A subclass builds its parameter list, calls allocParameters() first in its constructor and
// initParameters() last; init() stops the program otherwise.
//
// Threads. Once audio runs, the kernel's own operations (setParameter, startRamp,
// handleMIDIEvent, process, fillModulationFeedbacks) belong to one thread: the audio thread, or a
// test's thread. Before that, while the kernel is built and prepared, its owner may call anything.
// The message thread (editor edits, presets, undo, randomise, the on-screen keyboard) and the
// host's automation thread never call those operations; they post instead, into hand-overs that
// process() drains at its very start (init() drains the parameter posts too):
//   - postParameter(id, uiValue): any thread. The latest value per id, applied through
//     setParameter's conversions; getParameter answers it at once, from any thread.
//   - postMidi(bytes, size, timestamp): one thread at a time (the editor's). Decoded after the MIDI
//     the processor handed to handleMIDIEvent for the same block.
//   - requestClear(): any thread.
// So a change posted before a block starts is heard in that block, and no other thread ever
// touches a ramp, the held notes or the per-channel MIDI state. randomize() runs on the message
// thread: it only reads the parameters' fixed ranges and getParameter, and its values come back
// as posts. In the other direction the feedback values and is-modulated flags are relaxed atomics
// written by the audio thread and read by the editor's timer: a read may be a block old but is
// never torn. The one write from the other side is the consuming of an activity trigger
// (takeFeedbackTrigger), a compare-and-exchange that never loses a trigger the audio thread
// raises meanwhile.
class DSPKernel
{
public:
    DSPKernel();
    virtual ~DSPKernel();

    DSPKernel(const DSPKernel&) = delete;
    DSPKernel& operator=(const DSPKernel&) = delete;

    // The instrument resets its audio state (voices, effect tails).
    virtual void clear() = 0;
    // The host restarts processing (before a bounce, after a stop): everything starts as in a
    // fresh instance with the same values, so that a session rendered twice sounds the same
    // twice. Ramps end at their targets and the random draws are seeded from the values (seedFromValues).
    // Audio thread, between blocks.
    virtual void reset();
    // Lets the instrument adjust a randomised value, knowing the values drawn before it. Runs on
    // the message thread: current values are read through getParameter only.
    virtual float getFineTunedRandomize(std::map<int32_t, float> drawn, int32_t id, float value);
    // The name of the parameter a modulation destination of that name binds to.
    virtual std::string destinationNameToParameter(std::string destinationName);
    virtual void setup();
    virtual void midiPanic();
    // One rendering call of at most 4096 frames: applies the hand-overs, a pending clear and, when
    // continuation is 0, re-targets ramps posted on the parameters' own counters.
    virtual void process(size_t frames, size_t offset, int64_t continuation);
    // One MIDI message of size bytes; the base ignores it.
    virtual void handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t position);
    // An unsmoothed parameter's new value: for a sync rate its rate value, else the UI value as
    // given, unclamped.
    virtual void updateParameter(int32_t id, float value) = 0;
    virtual int64_t getLatency();
    // Converts a UI value into the parameter's DSP domain and ramps to it over at least the
    // kernel's ramp length; an unsmoothed parameter takes it at once and reaches updateParameter.
    virtual void startRamp(int32_t id, float uiValue, uint64_t frames);

    // Not while a block runs. Applies the values posted since the last block first, under the
    // ramp length in force until now (none before the first call), then takes the new rate, and
    // seeds the random draws from the values (seedFromValues).
    void init(int32_t channels, double sampleRate);
    // A seed made of a constant and the latest value of every parameter: the same sound draws the
    // same random pattern in every instance and every render, and another sound another one.
    // Any thread.
    uint64_t seedFromValues() const noexcept;
    // Not while a block runs. Seeds every random draw the instrument makes while audio runs: two
    // kernels seeded alike draw alike, whatever other kernels draw meanwhile. The base has none.
    virtual void seedRandom(uint64_t seed);

    // Audio thread. Ids outside the list are ignored.
    void setParameter(int32_t id, float uiValue);
    // Any thread: the UI value of the latest value set, posted or defaulted, as the parameter
    // holds it (clamped to its range; a list parameter answers the clamped, unrounded index).
    // 0 for an id outside the list.
    float getParameter(int32_t id) const noexcept;
    ParameterList* getParameters() const noexcept { return parameters.get(); }

    // Any thread; the next process() calls clear(), after ending the ramps of the values posted
    // before it and seeding the random draws from them: a clear starts a new sound (a preset, a
    // restored state), whose values are in place at its first sample instead of gliding there
    // from the last sound's, and which draws as it would in an instance opened on it.
    void requestClear() noexcept { clearRequested.store(true, std::memory_order_release); }
    bool isClearRequested() const noexcept { return clearRequested.load(std::memory_order_acquire); }

    // Message thread: new values for every randomisable parameter, in list order. Nothing is
    // applied here; a clear is requested.
    std::vector<std::pair<Parameter*, float>> randomize();

    // Audio thread, after rendering: the modulated values of the block for display.
    void fillModulationFeedbacks(ParameterBufferList& buffers, const std::vector<ParameterElement>& elements);

    // The posting side of the hand-over, see above.
    bool postParameter(int32_t id, float uiValue) noexcept;
    bool postMidi(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept;

    // The id of the parameter that entry index of a destination selector binds to by name
    // (through destinationNameToParameter), or -1 for none. The kernel keeps these itself and
    // never writes into the selector's destination group, which other instances may share.
    int32_t getDestinationTarget(int32_t selectorId, size_t index) const noexcept;

    // Display values. Writers: the audio thread; readers: any thread. Out-of-range ids and
    // indices read 0 and write nothing.
    void setDisplayFeedback(bool on) noexcept { displayFeedback.store(on, std::memory_order_relaxed); }
    bool getDisplayFeedback() const noexcept { return displayFeedback.load(std::memory_order_relaxed); }
    size_t getFeedbackValueCount(int32_t id) const noexcept;
    float getFeedbackValue(int32_t id, size_t index) const noexcept;
    void setFeedbackValue(int32_t id, size_t index, float value) noexcept;
    // The editor's side of an activity trigger (a positive value: "something happened"): the
    // value, and a positive one is replaced by 0 in the same step, so the next equal trigger is
    // seen afresh and one raised meanwhile waits for the next take. Any thread.
    float takeFeedbackTrigger(int32_t id, size_t index) noexcept;
    bool isModulated(int32_t id) const noexcept;

    // Written by the processor before each block, read by tempo-aware blocks.
    MusicalContextStruct& getMusicalContext() noexcept { return musicalContext; }
    TransportStateStruct& getTransport() noexcept { return transport; }

    double getSampleRate() const noexcept { return sampleRate; }
    int32_t getChannelCount() const noexcept { return channelCount; }
    uint64_t getRampLength() const noexcept { return rampLength.load(std::memory_order_relaxed); }
    float getNyquist() const noexcept { return nyquist; }
    float getInverseNyquist() const noexcept { return inverseNyquist; }

protected:
    // Takes the list; a second call does nothing. Stops the program on an empty id slot.
    void allocParameters(std::unique_ptr<ParameterList> list);
    // Every parameter jumps to its default; unsmoothed ones reach updateParameter.
    void initParameters();

    MusicalContextStruct musicalContext;
    TransportStateStruct transport;

private:
    void applyParameter(int32_t id, float uiValue);
    // getParameter's answer for p from v, the latest value given.
    float uiValueOf(const Parameter& p, float v) const noexcept;
    void drainHandOvers() noexcept;

    float inverseNyquist = 0.0f;
    float nyquist = 0.0f;
    // Atomic only because getParameter, which any thread may call, reads it.
    std::atomic<uint64_t> rampLength { 0 };
    double sampleRate = 44100.0;
    int32_t channelCount = 2;

    // Feedback floats of every parameter in one block; an id's floats start at its offset.
    std::unique_ptr<std::atomic<float>[]> feedbackValues;
    std::vector<size_t> feedbackOffsets;
    std::vector<size_t> feedbackCounts;
    std::unique_ptr<std::atomic<bool>[]> modulatedFlags;
    // The next flags of the ids a selector can point at, built up during fillModulationFeedbacks
    // and published together, so the editor never sees a flag drop for the length of the walk.
    std::unique_ptr<bool[]> nextModulatedFlags;
    // Per id, what fillModulationFeedbacks needs: the facts fixed when the list is taken, kept
    // together so that the walk reads one small record per element instead of the parameter
    // itself and four tables; and the last block value shown and what it showed as (the values
    // rest for most blocks, and the display curves cost a power each; compared as bits, so that
    // -0 and 0 stay apart).
    struct DisplaySlot
    {
        const Parameter* parameter = nullptr; // null: no feedback slot, or no DSP parameter
        uint32_t offset = 0;                  // of the first feedback value
        uint32_t shownBits = 0;
        float shownValue = 0.0f;
        bool selectable = false;  // some selector can point at it
        bool alwaysShows = false; // marked modulated whatever the selectors point at
        bool raw = false;
        bool shown = false;
        bool read = false; // the last read found a value
    };
    std::unique_ptr<DisplaySlot[]> displaySlots;
    // Every id some destination selector can point at.
    std::vector<int32_t> selectableIds;
    std::vector<Parameter*> selectors;
    std::vector<std::vector<int32_t>> selectorTargets; // per selector: the bound id of each entry
    // What the last two walks read: a walk over the same list, the same selector values and two
    // blocks in which the buffer list moved nothing would store what the last one stored; and
    // where it moved something, an element whose entry it left alone would.
    struct Walk
    {
        const ParameterBufferList* buffers = nullptr;
        const ParameterElement* elements = nullptr;
        size_t elementCount = 0;
        uint64_t revision = 0;
        uint64_t revisionBefore = 0;
        ParameterBufferList::Mark mark;
        ParameterBufferList::Mark markBefore;
        uint64_t keepBreaks = 0;
        size_t lastPlayedVoice = 0;
        bool valid = false;
        bool validBefore = false; // the walk before it too, over the same list
        bool read = false;        // it read the elements (the values shown are its reads)
    } lastWalk;
    // Per selector, as the last walk read it: its latest value, and the id that value binds (-1
    // for none), found again only when the value's bits change or the ramp length comes or goes
    // (getParameter rounds some values only without one).
    struct SelectorRead
    {
        int32_t id = 0;
        uint32_t bits = 0;
        int32_t bound = -1;
    };
    std::vector<SelectorRead> selectorReads;
    bool selectorsRead = false;
    bool selectorsRampless = false;

    std::atomic<bool> displayFeedback { true };

    std::unique_ptr<ParameterList> parameters;
    bool parametersAlloc = false;
    bool parametersInit = false;
    std::atomic<bool> clearRequested { false };

    ParameterHandOver parameterHandOver;
    MidiHandOver midiHandOver;
};
