#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "dsp/Common/ProcessBlock/Synths/NotesState.h"

class MPEBuffers;
class ParameterBufferList;

// The base of one voice: the note it plays, the note events the voice manager hands it between
// blocks, and, per block, those events turned into sample-accurate blocks: gate, velocity,
// retrigger impulses, the pitch with its glide, and the per-note expression of the note's MIDI
// channel. Audio thread only, after init.
class MonoSynth : public ProcessBlock
{
public:
    // More events than one pass of the voice manager can queue: a held-note list never holds more.
    static constexpr size_t eventCapacity = NotesState::defaultCapacity;

    // A held value and its block: each event sets the value from its sample to the block's end.
    struct StepBuffer
    {
        float held = 0.0f;
        std::unique_ptr<float[]> block;
        // Leading samples of the block known to hold `held` (KrelixDSP::fillHeld).
        size_t heldFrames = 0;
    };

    MonoSynth();
    ~MonoSynth() override;

    void clear() override {}
    virtual void initBuffers(size_t voiceIndex, ParameterBufferList* buffers);
    virtual bool isFinished() = 0;
    // The voice's output for one channel of the block prepared beforehand.
    virtual void process(float* out, unsigned long frames, unsigned long channel) = 0;
    virtual void processContext(MusicalContextStruct, TransportStateStruct, unsigned long) {}
    virtual void updateRetrigger() {}
    // Whether the voice renders in the coming block; the voice manager stores the answer in
    // computing.
    virtual bool checkIsComputing() = 0;
    virtual void releaseNow() {}

    // Once per block while computing: the events of the queue that fall into this block, in order,
    // become the gate, velocity, retrigger and pitch blocks; later ones stay queued.
    void preProcessNotesBuffer(unsigned long frames);
    // The gate and velocity blocks hold their values over frames samples (a note-off's 0), so
    // nothing reads what a longer block left beyond the last block's end: where a block begins,
    // and for a voice that does not compute but whose modulation still runs.
    void holdNoteBlocks(unsigned long frames);
    // For a voice that does not compute but whose modulation still runs: the note blocks held,
    // and the expression of its channel read on, so that what it modulates follows the channel
    // whenever the voice fell silent.
    void followWhileSilent(unsigned long frames);
    // The pitch of frames samples from offset: the gliding note plus the channel's bend.
    void computePitchBuffer(unsigned long frames, unsigned long offset);
    // Turns a held note into a note-off event; now also starts the fast release.
    void releaseNote(bool now);
    // The note-derived state as first built: no event queued, and a first note with glide comes
    // from pitch 60 again.
    void restartNotes() noexcept;

    // Appends an event; a full queue first drops its oldest event.
    void pushEvent(const Note& event) noexcept;
    void clearEvents() noexcept { events.clear(); }
    const std::vector<Note>& getEvents() const noexcept { return events; }

    // The velocity curve: amount 0 % gives 1 for every note, 100 % the velocity itself.
    static void shapeVelocity(const float* velocity, float amountPercent, float* out, unsigned long frames);

    float* getPitchBlock() noexcept { return pitchBlock.get(); }
    // For writing: the block counts as written anywhere until it is cleared.
    float* getRetriggerBlock() noexcept
    {
        retriggerEnd = SignalProcessing::maxFrames;
        return retriggerBlock.get();
    }
    // Zeroes the first frames samples of the retrigger block; a block without impulses stays as
    // it is.
    void clearRetrigger(unsigned long frames) noexcept;
    // After preProcessNotesBuffer: the gate, velocity and retrigger blocks of the block, marked
    // held where no event changed them.
    ParameterInput gateInput(unsigned long frames) const noexcept;
    ParameterInput velocityInput(unsigned long frames) const noexcept;
    ParameterInput retriggerInput() const noexcept;
    // The same for the expression of the note's channel.
    bool isPressureHeld(unsigned long frames) const noexcept { return pressureHeldFrames >= frames; }
    bool isTimbreHeld(unsigned long frames) const noexcept { return timbreHeldFrames >= frames; }
    // While held: the value every sample of that block holds, found without reading the block.
    float heldPressure() const noexcept { return valueOfBits(pressureHeldBits); }
    float heldTimbre() const noexcept { return valueOfBits(timbreHeldBits); }
    const float* getGateBlock() const noexcept { return gate.block.get(); }
    const float* getVelocityBlock() const noexcept { return velocity.block.get(); }
    const float* getPressureBlock() const noexcept { return pressureBlock.get(); }
    const float* getTimbreBlock() const noexcept { return timbreBlock.get(); }
    const float* getNoteBendBlock() const noexcept { return noteBendBlock.get(); }
    float getCurrentPitch() const noexcept { return currentPitch; }
    float getLastVelocity() const noexcept { return lastVelocity; }
    size_t getVoiceIndex() const noexcept { return voiceIndex; }

    // Set by the voice manager.
    Note currentNote;                // its velocity doubles as the note-held flag
    MPEBuffers* mpeBuffers = nullptr; // not owned; null reads no expression
    uint32_t mpeChannel = 0;
    int64_t soundingStamp = 0;       // the order stamp of the last note-on this voice triggered
    const float* glideTime = nullptr; // the "Glide" block in milliseconds; not owned
    bool glideEnabled = true;
    bool retrigger = false;          // envelopes restart on every note
    bool computing = false;          // the voice renders in the current block
    bool active = false;

protected:
    ParameterBufferList* buffers = nullptr;
    size_t voiceIndex = 0;
    StepBuffer gate;
    StepBuffer velocity;
    std::unique_ptr<float[]> pitchBlock;
    std::unique_ptr<float[]> retriggerBlock;
    // One past the last sample of the retrigger block that may hold an impulse; 0 when it holds
    // none.
    size_t retriggerEnd = 0;
    std::vector<Note> events;

private:
    // Pressure, timbre and bend of a MIDI channel for count samples from offset; the expression
    // has begun the part (MPEBuffers::beginBlock).
    void readExpression(uint32_t channel, unsigned long offset, unsigned long count);

    std::unique_ptr<float[]> noteBendBlock;
    std::unique_ptr<float[]> pressureBlock;
    std::unique_ptr<float[]> timbreBlock;
    // Leading samples of each expression block known to hold its first (KrelixDSP::fillHeld).
    size_t noteBendHeldFrames = 0, pressureHeldFrames = 0, timbreHeldFrames = 0;
    static float valueOfBits(uint32_t bits) noexcept
    {
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The bits the held samples of each hold.
    uint32_t noteBendHeldBits = 0, pressureHeldBits = 0, timbreHeldBits = 0;
    float lastVelocity = 0.0f;
    float currentPitch = 60.0f;
    // Starts at the current pitch, 60, and clearing leaves it: a first note with glide comes from there.
    ParameterRamper pitchRamp;
};
