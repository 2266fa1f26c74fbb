#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "dsp/Common/ControlGrid.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/ProcessBlock/Analysis/PeakMeter.h"
#include "dsp/Common/ProcessBlock/Mix/Gain.h"
#include "dsp/Common/ProcessBlock/Sync/ArpeggiatorPlayMode.h"
#include "dsp/Common/ProcessBlock/Sync/NotesStateArpeggiatorOut.h"
#include "dsp/Common/Stages/ArpStage.h"
#include "dsp/Common/Stages/MotionSequencerStage.h"
#include "dsp/Instrument/InstrumentDSPKernel.h"
#include "instrument/dsp/FmPolySynth.h"
#include "instrument/dsp/SimpleChorus.h"
#include "instrument/dsp/SimpleDelay.h"
#include "instrument/dsp/SimpleReverb.h"
#include "instrument/dsp/SimpleTremolo.h"

// The instrument's kernel: MIDI in, stereo out. Owns the parameter catalogue, the voice manager,
// the arpeggiator in front of it, the motion sequencer, the effects (chorus, tremolo and delay per
// channel, then the reverb over the pair), the output gain and the peak meter.
//
// Use: construct; init(channels, rate); setup(); then per sub-block setBuffers, handleMIDIEvent
// for its MIDI and process(frames, offset, 0). Every operation but the posting side of DSPKernel
// (postParameter, postMidi, requestClear, getParameter, randomize) belongs to the audio thread.
class FmDSPKernel : public InstrumentDSPKernel
{
public:
    // The parameters modulation writes into, each with one copy per voice.
    static const std::vector<ParameterElement>& modulatedParameters();
    // "Normal", "Up", "Down", "Up & Down", "Random", indexed by "ArpeggiatorPlayMode".
    static KrelixDSP::ArpeggiatorPlayModeList playModes();

    FmDSPKernel();
    ~FmDSPKernel() override;

    void clear() override;
    // clear, and every phase, clock, sequence and note starts again, as in a fresh instance.
    void reset() override;
    float getFineTunedRandomize(std::map<int32_t, float> drawn, int32_t id, float value) override;
    void setup() override;
    void seedRandom(uint64_t seed) override;
    // At most 4096 frames, written at offset into every output channel.
    void process(size_t frames, size_t offset, int64_t continuation) override;
    void handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t position) override;
    void updateParameter(int32_t id, float value) override;
    void didAddNote(int64_t timestamp) override;
    void updatePitchBendState() override;
    void updateChannelPitchBendState() override;
    void updateMPETimbreState() override;
    void updateChannelPressureState() override;
    void updateModWheelState() override;
    void checkNotesStateUpdate() override;
    void allSoundOff(uint32_t channel) override;

    FmPolySynth& getVoiceManager() noexcept { return *voiceManager; }
    ArpStage& getArpStage() noexcept { return *arpStage; }
    MotionSequencerStage& getMotionStage() noexcept { return *motionStage; }
    SimpleChorus& getChorus() noexcept { return *effects.chorus; }
    SimpleTremolo& getTremolo() noexcept { return *effects.tremolo; }
    SimpleDelay& getDelay() noexcept { return *effects.delay; }
    SimpleReverb& getReverb() noexcept { return *effects.reverb; }
    bool isSetUp() const noexcept { return setUp; }
    bool getDispatch() const noexcept { return dispatch; }

private:
    struct Effects
    {
        ParameterBufferList* buffers = nullptr;
        int32_t channels = 0;
        std::unique_ptr<SimpleChorus> chorus;
        std::unique_ptr<SimpleTremolo> tremolo;
        std::unique_ptr<SimpleDelay> delay;
        std::unique_ptr<SimpleReverb> reverb;
    };

    // The block of a parameter in this block, null before its ramp has written one.
    const float* block(size_t id) noexcept;
    void updateDispatch() noexcept;
    // The first value a parameter's block of this call will hold.
    float nextValue(int32_t id) noexcept;
    // Everything after the arpeggiator for samples start to start + frames of the call; event:
    // a note or a controller begins the part.
    void renderPart(size_t start, size_t frames, size_t offset, bool event);
    void renderVoices(float* const* outputs, size_t channels, size_t frames);
    void renderEffects(float* const* outputs, size_t channels, size_t frames);
    void addNoteStamp(int64_t stamp) noexcept;

    std::unique_ptr<FmPolySynth> voiceManager;
    ParameterBufferList parameterBuffers;
    bool setUp = false;
    std::unique_ptr<ArpStage> arpStage;
    std::unique_ptr<MotionSequencerStage> motionStage;
    Effects effects;
    bool phraseStart = true;
    std::unique_ptr<PeakMeter> peakMeter;
    std::unique_ptr<Gain> outputGain;
    std::unique_ptr<float[]> motionBlock;
    std::unique_ptr<float[]> motionTriggerBlock;
    int64_t lastTriggerTime = -1; // the stamp of the last chord that triggered the sequencer; none yet
    std::vector<int64_t> newNoteStamps; // reserved: never grows on the audio thread
    int64_t lastNoteStamp = 0;
    bool dispatch = false;
    // A mode change hands the held notes out again although they did not change.
    bool redispatch = false;
    // The arpeggiator's notes of the part being rendered.
    NotesStateArpeggiatorOut partNotes;
    ControlGrid grid;
    bool midiArrived = false; // since the last part began
};
