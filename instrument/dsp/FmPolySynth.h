#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"
#include "dsp/Common/ProcessBlock/Synths/MPEBuffers.h"
#include "dsp/Common/ProcessBlock/Synths/NotesState.h"
#include "instrument/dsp/FmMonoSynth.h"

// The instrument's voice manager: hands the held notes to 14 voices (or to voice 0 alone in mono
// mode), steals the oldest voice when the pool runs low, keeps the global pitch bend and mod wheel
// ramps, the per-channel expression and the shared vibrato, and prepares every voice each block.
// The owner sums the computing voices' output itself.
//
// Audio thread only, after init. The ramps' targets may be posted from the thread that decodes
// MIDI; they are picked up through the ramps' change counters at the next preProcess.
class FmPolySynth : public ProcessBlock
{
public:
    static constexpr size_t voiceCount = 14;
    // Busy voices from which every change of the held notes releases the oldest one.
    static constexpr size_t stealThreshold = voiceCount - 3;

    // The leading count is ignored: there are always voiceCount voices.
    FmPolySynth(unsigned long, ParameterBufferList* parameterBuffers, ParameterList* parameters);
    ~FmPolySynth() override;

    FmPolySynth(const FmPolySynth&) = delete;
    FmPolySynth& operator=(const FmPolySynth&) = delete;

    // Voices render mono: the owner passes one channel.
    void init(int numChannels, double newSampleRate) override;
    // Every voice and LFO silent and at the start of its cycle; the controllers' glides ended.
    void clear() override;
    // clear, and every voice forgets its notes too: the voices as first prepared.
    void restart();
    void processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset);
    // Pitch offsets, controllers, notes and modulation of every voice for the coming block.
    void preProcess(unsigned long frames);
    // Dispatches the held notes when they changed, or always when forced (a mode change asks for
    // the held notes to be handed out again). A state that is the arpeggiator's output ends
    // a voice whose note began in an earlier block at that note's note-off entry of this block.
    void setNotesState(NotesState* notes, bool force = false);
    // Every voice playing a note of the MIDI channel fades out at once (the operators' fast
    // release, a few milliseconds).
    void soundOff(uint32_t channel);

    FmMonoSynth& getVoice(size_t index) noexcept { return *voices[index]; }
    const FmMonoSynth& getVoice(size_t index) const noexcept { return *voices[index]; }
    ParameterRamper& getModWheelRamp() noexcept { return modWheelRamp; }
    ParameterRamper& getPitchBendRamp() noexcept { return pitchBendRamp; }
    MPEBuffers& getMPEBuffers() noexcept { return mpeBuffers; }
    float* getWorkBlock() noexcept { return workBlock.get(); }
    const float* getPitchOffsetBlock() const noexcept { return pitchOffsetBlock.get(); }
    const std::vector<FmAlgorithm>& getAlgorithms() const noexcept { return FmAlgorithm::table(); }
    // A voice stolen and still in its fast release.
    bool isFastReleasing(size_t index) const noexcept { return fastReleasing[index]; }

    bool retrigger = false;       // "Retrigger"
    float pitchBendRange = 2.0f;  // semitones, "PitchBend" rounded
    bool poly = true;             // "PolyMode"
    float outputGain = 0.4f;      // applied by the owner to each channel's sum of voices
    const float* motionBlock = nullptr; // the owner's motion sequencer block of this block
    // Whether the values the voices take once per part are taken anew in this one (ControlGrid).
    bool controlRefresh = true;
    float lfo1Meter = 0.0f;
    float lfo2Meter = 0.0f;
    std::array<int32_t, FmMonoSynth::lfoCount> lfoModes {};

private:
    // The voices' rendering after their feedback loops, their biquad filters side by side.
    void finishVoices(size_t rendering, unsigned long frames);
    void dispatchPoly(NotesState& notes, const class NotesStateArpeggiatorOut* arpOutput);
    void dispatchMono(NotesState& notes);
    void assign(size_t voice, const NotesState& notes, uint32_t number);
    void steal(NotesState& notes, const std::array<bool, voiceCount>& finished);
    bool isCutNote(uint32_t number, const std::array<bool, voiceCount>& cut) const noexcept;

    ParameterRamper modWheelRamp;
    ParameterRamper pitchBendRamp;
    MPEBuffers mpeBuffers;
    ParameterBufferList* parameterBuffers;
    std::array<std::unique_ptr<FmMonoSynth>, voiceCount> voices;
    std::array<bool, voiceCount> assigned {};
    std::array<bool, voiceCount> fastReleasing {};
    std::array<int32_t, NotesState::defaultCapacity> voiceFor {}; // per held number, in one pass
    std::array<uint32_t, voiceCount> droppedNotes {};
    // The voices rendering in this block, in order, and their feedback loops.
    std::array<size_t, voiceCount> renderingVoices {};
    std::array<FmOperator::FeedbackLane, voiceCount> feedbackLanes {};
    std::array<KrelixDSP::ADSR::Lane, voiceCount * FmMonoSynth::envelopeCount> envelopeLanes {};
    std::array<SignalProcessing::BiquadLane, voiceCount> filterLanes {};
    std::array<SignalProcessing::BiquadLane, voiceCount> runnableLanes {};
    std::array<bool, voiceCount> filterLaned {};
    // The voices whose modulation runs this block (voice 0 always), and where their envelopes'
    // lanes begin.
    std::array<size_t, voiceCount> modulatingVoices {};
    std::array<size_t, voiceCount> firstLane {};
    std::unique_ptr<Lfo> vibratoLfo;
    std::unique_ptr<float[]> vibratoBlock;
    std::unique_ptr<float[]> pitchOffsetBlock;
    std::unique_ptr<float[]> workBlock;
    std::unique_ptr<float[]> silence;
    const float* modWheelBlock = nullptr;
    SharedModulations sharedModulations;
    // The context every voice's LFOs take when they next run.
    FmMonoSynth::PendingContext pendingContext;
};
