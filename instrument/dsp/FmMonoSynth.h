#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Common/Parameters/ParameterList.h"
#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"
#include "dsp/Common/ProcessBlock/Synths/ADSR.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"
#include "dsp/Common/Stages/FilterStage.h"
#include "dsp/Common/Stages/VolumeAndPanStage.h"
#include "instrument/dsp/BaseDestinations.h"
#include "instrument/dsp/DriveStage.h"
#include "instrument/dsp/EModulator.h"
#include "instrument/dsp/FmGenerator.h"
#include "instrument/dsp/MonoSynth.h"
#include "instrument/dsp/SharedModulations.h"

// One voice of the instrument: its note through four FM operators in the current algorithm, the
// drive stage and the filter stage, then volume and pan per output channel. It owns the modulation
// sources that run per voice (two LFOs and the modulation envelope) and its own copies of the five
// destination lists, bound to its own blocks, so no voice or instance writes into another's.
//
// Per block, on the audio thread, a voice alone runs: checkIsComputing, preProcessNotesBuffer
// (while computing), the pitch offset into the pitch block, resetVolumeAndPan,
// preProcessModulations, processLfo for LFO 1 then LFO 2, preProcess, and process per channel.
// The voice manager runs the same steps split where it runs those of all its voices side by side.
// The voice writes modulation into its blocks of the parameters it modulates: those parameters
// must have per-voice copies in the buffer list.
class FmMonoSynth : public MonoSynth
{
public:
    enum Source : int32_t
    {
        SourceLfo1,
        SourceLfo2,
        SourceEnvelope,
        SourceMotion,
        SourceModWheel,
        SourceTimbre, // "Slide": the MPE timbre of the note's channel
        SourcePressure,
    };

    // One modulation slot: the selector and amount parameters, the source and the list it routes to.
    struct Slot
    {
        int32_t destinationId;
        int32_t amountId;
        Source source;
        EModulator list;
    };
    static constexpr size_t slotCount = 14;
    static const std::array<Slot, slotCount> slots;
    // The slot a destination selector drives, or -1.
    static int32_t slotForSelector(int32_t destinationId) noexcept;

    // The envelope times that "TimeRatio" scales: attack, decay and release of the modulation
    // envelope, of the filter envelope, then of each operator's envelope.
    static const std::array<int32_t, 18> timeRatioIds;

    static constexpr size_t lfoCount = 2;

    // A velocity amount in percent and the velocity block it shapes.
    struct VelocityShaping
    {
        float amount = 0.0f;
        std::unique_ptr<float[]> block;
        size_t heldFrames = 0; // leading samples known to hold block[0] (KrelixDSP::fillHeld)
        // The bits of the held velocity and amount those samples were shaped from, and the shape:
        // six shapings a voice a block mostly find them unchanged, and need not read the block.
        uint32_t shapedVelocity = 0;
        uint32_t shapedAmount = 0;
        float shaped = 0.0f;
    };

    FmMonoSynth();
    ~FmMonoSynth() override;

    // The first call also binds the destination lists.
    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    void initBuffers(size_t index, ParameterBufferList* bufferList) override;
    // Every carrier of the current algorithm has finished its envelope.
    bool isFinished() override;
    void process(float* out, unsigned long frames, unsigned long channel) override;
    void processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset) override;
    void updateRetrigger() override;
    bool checkIsComputing() override;
    // Fast release of the operators; the filter and modulation envelopes carry on.
    void releaseNow() override;

    // Before the first init: the parameters the destination lists bind to by name. Not owned.
    void setParameterList(ParameterList* list) noexcept { parameterList = list; }
    void setAlgorithms(const std::vector<FmAlgorithm>* table) { generator->setAlgorithms(table); }

    // The performance controllers, the motion sequencer and the time ratio, each into its slots,
    // then every envelope of the voice, and the modulation envelope into its slots.
    void preProcessModulations(unsigned long frames);

    // preProcessModulations in steps, so that the voice manager runs the envelopes of all its
    // voices side by side (ADSR::renderLanes): modulateBeforeEnvelopes (the performance
    // controllers, the motion sequencer, the time ratio), envelopeLanes, takeEnvelopes once the
    // lanes have run (then the modulation envelope's slots), and, after the LFOs,
    // beginRenderAfterEnvelopes. The envelopes take nothing the slots between move.
    static constexpr size_t envelopeCount = 6; // the modulation envelope, the operators', the filter's
    void modulateBeforeEnvelopes(unsigned long frames);
    // A voice that does not sound runs its modulation envelope alone: envelopeLanes answers the
    // number of lanes it handed out.
    size_t envelopeLanes(unsigned long frames, KrelixDSP::ADSR::Lane* lanes, bool sounding);
    void takeEnvelopes(const KrelixDSP::ADSR::Lane* lanes, unsigned long frames, bool sounding);
    FmOperator::FeedbackLane beginRenderAfterEnvelopes(unsigned long frames);
    // One LFO into its block, then its two slots. With shared null the voice renders its own LFO;
    // otherwise its LFO block is shared itself (voice 0's, when the LFOs follow voice 0), which
    // must hold until the block ends. Without wholeBlock only the block's first sample is written
    // (for the meters): for an LFO whose block no slot reads.
    void processLfo(size_t lfo, unsigned long frames, const float* shared, bool wholeBlock = true);
    // Whether a slot of that LFO reads its block in this block.
    bool readsLfo(size_t lfo) noexcept;
    // Renders the block into the voice's output block.
    void preProcess(unsigned long frames);
    // The rest of preProcess once beginRenderAfterEnvelopes and the loop of the feedback operator,
    // which the voice manager runs for all its voices at once (FmOperator::renderFeedback), have run.
    void finishRender(const FmOperator::FeedbackLane& lane, unsigned long frames);

    // finishRender in steps, so that the voice manager runs the biquad filters of all its voices
    // side by side as well (SignalProcessing::biquadLanes). A step that hands out a lane sets its
    // first section where there is a filter to run; the lane runs before the next step. The
    // waveshaper's preparation, when the drive has not prepared it, runs first:
    // drivePreparationLane (over Waveshaper::preparationFrames samples), finishDrivePreparation.
    // Then renderUntilDriveFilter, renderUntilFilter (the cutoff's smoothing), filterLane (true
    // with the filter's lane for the block; false when the filter is off or has run already) and
    // finishOutput, told whether the filter's lane ran.
    void drivePreparationLane(SignalProcessing::BiquadLane& lane);
    void finishDrivePreparation() noexcept;
    void renderUntilDriveFilter(const FmOperator::FeedbackLane& lane, unsigned long frames,
                                SignalProcessing::BiquadLane& driveFilter);
    void renderUntilFilter(unsigned long frames, SignalProcessing::BiquadLane& smoothing);
    bool filterLane(unsigned long frames, SignalProcessing::BiquadLane& lane);
    void finishOutput(unsigned long frames, bool filterLaneRan);

    // Whether the values taken once per part (the algorithm, the envelope times and the time
    // ratio, the LFOs' free rates) are taken anew in the coming part; otherwise the voice keeps
    // those it took last (ControlGrid).
    void setControlRefresh(bool refresh) noexcept;
    // Whether a modulation slot reaches one of those values: its part must then begin on the
    // control grid, or the values would move where the host cuts its calls.
    bool modulatesValuesTakenPerPart() const noexcept { return perPartRoutes; }

    // A selector value for a slot: rounded and kept inside the slot's list, whatever arrives.
    void setDestination(size_t slot, float value) noexcept;
    int32_t getDestination(size_t slot) const noexcept { return slot < slotCount ? nodes[slot].destinationIndex : 0; }
    void setOperatorVelocityAmount(size_t op, float percent) noexcept;

    // For changing its operators: the voice no longer counts on them resting.
    FmGenerator& getGenerator() noexcept
    {
        operatorsCleared = false;
        return *generator;
    }
    FilterStage& getFilterStage() noexcept { return *filterStage; }
    DriveStage& getDriveStage() noexcept { return *driveStage; }
    // Up to date with the last context given.
    Lfo& getLfo(size_t lfo) noexcept
    {
        applyContext(lfo);
        return *lfos[lfo];
    }
    KrelixDSP::ADSR& getModulationEnvelope() noexcept { return *modulationEnvelope; }
    // For writing into its blocks: the voice no longer counts on them being neutral.
    VolumeAndPanStage& getVolumeAndPan() noexcept
    {
        forgetNeutralMix();
        return *volumeAndPan;
    }
    // VolumeAndPanStage::reset for the coming block; blocks that no modulation moved since the
    // last reset are left as they are.
    void resetVolumeAndPan(unsigned long frames);
    // process for one channel added into out; work is scratch for the voice. A voice that no
    // modulation moved in volume or pan adds its output block as it is: the stage would leave it
    // unchanged.
    void addTo(float* out, float* work, unsigned long frames, unsigned long channel);
    // addTo for channels 0 and 1 at once, into two separate blocks.
    void addToPair(float* left, float* right, float* work, unsigned long frames);
    const ModulationDestinationGroup& getDestinations(EModulator list) const noexcept
    {
        return *destinationLists[(size_t) list];
    }
    const float* getLfoBlock(size_t lfo) const noexcept { return lfoOutputs[lfo]; }
    const float* getEnvelopeBlock() const noexcept { return envelopeBlock.get(); }
    const float* getOutputBlock() const noexcept { return outputBlock.get(); }
    bool isBound() const noexcept { return bound; }

    // The last context given, which each LFO takes when it next runs, and the count of contexts
    // given so far.
    struct PendingContext
    {
        MusicalContextStruct context;
        TransportStateStruct transport;
        unsigned long offset = 0;
        uint64_t count = 0;
        // Kept until the LFOs take it; a tempo the host leaves out keeps the last it gave.
        void give(MusicalContextStruct newContext, const TransportStateStruct& newTransport,
                  unsigned long newOffset) noexcept;
    };
    // Instead of processContext for each voice: a voice manager that hands every voice the same
    // contexts keeps them in one place, which the voice's LFOs read when they run. Not owned;
    // null goes back to the voice's own.
    void followContext(const PendingContext* shared) noexcept
    {
        contextSource = shared != nullptr ? shared : &pendingContext;
    }

    // Set by the voice manager every block; null is silence. Not owned.
    const float* vibratoBlock = nullptr;
    const float* modWheelBlock = nullptr;
    bool modWheelHeld = false; // the mod wheel block holds one value throughout
    const float* motionBlock = nullptr;
    // The motion sequencer's value where the voice's note started, the source while dispatch is on.
    float heldMotionValue = 0.0f;
    // The slots' results this block shares with the other voices; null shares nothing. Not owned.
    SharedModulations* sharedModulations = nullptr;
    bool dispatch = false;

    VelocityShaping filterVelocity;   // "VelocityFiltersLevel"
    VelocityShaping envelopeVelocity; // "VelocityModEnvLevel"

private:
    // Operators, filter envelope, drive and modulation envelope back to rest once silent.
    void rest();
    // Every operator was cleared and nothing has run or changed one since: isFinished holds
    // without reading the operators, which a resting voice would otherwise do every block.
    bool operatorsCleared = false;
    void bindDestinations();
    // The voice's block of that id, or null while the buffer list has none.
    float* parameterBlock(size_t id) noexcept;
    // The same, read-only, silent while the buffer list has none.
    const float* readBlock(size_t id) noexcept;
    // readBlock as an input, marked held where the buffer list knows it holds one value.
    ParameterInput readInput(size_t id) noexcept;
    // The same block's first sample, 0 for silence.
    float firstValue(size_t id) noexcept;
    const float* sourceBlock(Source source, unsigned long frames) noexcept;
    // Whether that source's block holds one value throughout this block.
    bool isSourceHeld(Source source, unsigned long frames) const noexcept;
    // The one value of a source held throughout this block, read where it costs least.
    float heldSourceValue(Source source, unsigned long frames) noexcept;
    // The velocity block shaped into shaping's block, marked held when the velocity is.
    ParameterInput shapedVelocity(VelocityShaping& shaping, unsigned long frames) noexcept;
    // The destination a slot routes to, or null where it routes nowhere.
    const ModulationTarget* routedDestination(size_t slot) const noexcept
    {
        return routes[slot].routed ? &routes[slot].target : nullptr;
    }
    // Takes the slot's destination from its list again, after a new selector value or binding.
    void resolveRoute(size_t slot) noexcept;
    void applySlot(size_t slot, unsigned long frames);
    void applyTimeRatio() noexcept;
    WaveshaperParameters driveShape() noexcept;
    // The envelopes in the order of their times in timeRatioIds.
    enum Envelope : size_t
    {
        ModulationEnvelopeTimes = 0,
        FilterEnvelopeTimes = 1,
        FirstOperatorTimes = 2,
    };
    // After the time ratio: the envelope's times of the block, and its sustain block.
    KrelixDSP::ADSR::ADSRParameters envelopeTimes(Envelope envelope, size_t sustainId) noexcept;
    void takeModulationEnvelope(const ParameterInput& level, unsigned long frames) noexcept;
    void applyFilterEnvelope(unsigned long frames, const ParameterInput& level);
    float* vibratoPitch(unsigned long frames);

    bool controlRefresh = true;
    std::array<float, lfoCount> lfoRates {}; // each LFO's free rate, as last taken
    // modulatesValuesTakenPerPart, found again whenever a slot is pointed elsewhere.
    bool findPerPartRoutes() const noexcept;
    bool perPartRoutes = false;
    // Per time in timeRatioIds, a bit for each that a slot of the voice writes, and the bit past
    // them for "TimeRatio" itself: found again whenever a slot is pointed elsewhere.
    uint32_t findTimeRoutes() const noexcept;
    uint32_t timeRoutes = 0;

    PendingContext pendingContext;
    // The context the LFOs take: the voice's own, or the one its voice manager keeps for all.
    const PendingContext* contextSource = &pendingContext;
    // Per LFO, the count of the context it took last.
    std::array<uint64_t, lfoCount> lfoContexts {};
    void applyContext(size_t lfo) noexcept;

    std::array<std::unique_ptr<Lfo>, lfoCount> lfos;
    std::array<std::unique_ptr<float[]>, lfoCount> lfoBlocks;
    // The LFO blocks of the block: the voice's own, or the shared one it follows, read in place.
    std::array<const float*, lfoCount> lfoOutputs {};
    std::array<ModulationNode, slotCount> nodes;
    // Per slot, what its destination list holds for the selector's value, kept beside the voice's
    // other state: every block reads it, and the lists, a few kilobytes per voice, cost a cache
    // miss per slot.
    struct Route
    {
        ModulationTarget target;
        size_t parameterId = 0; // of target.parameter, where there is one
        bool routed = false;
    };
    std::array<Route, slotCount> routes;
    // Per slot, whether it routes anywhere and whether its source is centred there, side by side:
    // most slots of most blocks end on these alone (routed nowhere, or a source resting at 0), and
    // the records above span a cache line each.
    enum SlotMark : uint8_t
    {
        SlotRouted = 1,
        SlotCentred = 2,
    };
    std::array<uint8_t, slotCount> slotMarks {};
    ParameterList* parameterList = nullptr;
    const std::unique_ptr<FilterStage> filterStage;
    const std::unique_ptr<DriveStage> driveStage;
    const std::unique_ptr<FmGenerator> generator;
    std::array<VelocityShaping, FmAlgorithm::operatorCount> operatorVelocity;
    bool bound = false;
    // Owned as BaseDestinations, whose destructor is the virtual one.
    std::array<std::unique_ptr<BaseDestinations>, modulatorCount> destinationLists;
    std::unique_ptr<float[]> workBlock;
    const std::unique_ptr<VolumeAndPanStage> volumeAndPan;
    const std::unique_ptr<KrelixDSP::ADSR> modulationEnvelope;
    std::unique_ptr<float[]> envelopeBlock;
    size_t envelopeHeldFrames = 0; // leading samples of envelopeBlock known to hold its first
    ParameterInput filterEnvelopeLevel; // between takeEnvelopes and beginRenderAfterEnvelopes
    std::unique_ptr<float[]> outputBlock;
    std::unique_ptr<float[]> heldMotionBlock;
    // Leading samples of the volume and pan blocks known to hold 1 and 0, and whether the stage
    // is known to leave the block's output unchanged.
    size_t neutralFrames = 0;
    bool neutralMix = false;
    // Between the steps of finishRender.
    bool driving = false;
    bool driveFiltered = false;
    bool filtering = false;
    void forgetNeutralMix() noexcept
    {
        neutralFrames = 0;
        neutralMix = false;
    }
    size_t quietSamples = 0; // at the end of the output so far, each below silentOutput

    // The envelope-time shape that "TimeRatio" scales in, and the last result per time: the ratio
    // and the times rarely move, and each new value costs two powers.
    struct TimeScale
    {
        float minimum = 0.0f;
        float maximum = 1.0f;
        ValueCurve forward = nullptr;
        ValueCurve inverse = nullptr;
    } timeScale;
    struct ScaledTime
    {
        float time = -1.0f;
        float ratio = 0.0f;
        float scaled = -1.0f;
        bool present = false; // the voice has a block of this time in the current block
    };
    std::array<ScaledTime, 18> scaledTimes;
    float takenTimeRatio = 0.0f;
    // The buffer list's revision after the time ratio's last run, and the runs since it last moved.
    uint64_t timeRatioRevision = ~(uint64_t) 0;
    size_t timeRatioQuietRuns = 0;
    // The buffer list's ramp revision and keep breaks after the time ratio's last run: while
    // neither moves, a time no slot writes holds in its kept copy what the run would fill in.
    uint64_t timeRatioRamps = ~(uint64_t) 0;
    uint64_t timeRatioBreaks = ~(uint64_t) 0;
    bool timeRatioRefreshed = false; // the last run that took every time took them anew
    void forgetTimeRatio() noexcept { timeRatioRamps = timeRatioBreaks = timeRatioRevision = ~(uint64_t) 0; }
};
