/*
 * Describes the instrument's editor: its size and scale range, its logo parsed from the embedded
 * SVG, its pages of sections, each parameter's control, and the rules that enable or swap controls
 * by other parameters' values. The constructor turns the layout table into Section and Page
 * objects owned through PageParts, and builds both rule lists once. The getters hand out those
 * same objects by pointer. getUiSettings rebuilds the control settings from the controls table on
 * each call. Slots refer to parameters by id, and ids listed as a slot's alternatives share its
 * place according to the swap rules.
 */
#include "instrument/ui/SpraxDesign.h"

#include "instrument/dsp/FmParameterIds.h"
#include "instrument/ui/Binaries/SpraxBinaryData.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Controls/ContainerType.h"
#include "ui/UI/MutableGroup.h"
#include "ui/UI/Page.h"
#include "ui/UI/ParameterGroup.h"
#include "ui/UI/Section.h"

#include <string>
#include <utility>

namespace
{
// One slot: height and empty space above it in rows, width in column widths, and the ids whose
// controls share its place (the partners of a swap rule).
UIParameter slot(int id, float height = 1.0f, float top = 0.0f, float span = 1.0f, std::vector<int> alternatives = {})
{
    // The defaults give a slot one row high, no gap above it, and one column wide.
    UIParameter p;
    p.index = id;
    p.height = height;
    p.top = top;
    p.span = span;
    p.alternatives = std::move(alternatives);
    return p;
}

// slotWith(DelayFreeTime, DelaySyncTime) puts both times in one place. The swap rule of
// DelaySyncMode decides which one shows.
UIParameter slotWith(int id, int alternative)
{
    return slot(id, 1.0f, 0.0f, 1.0f, { alternative });
}

// A column of equal width weight 1 unless given.
UIColumn column(std::vector<UIParameter> slots, float width = 1.0f)
{
    // The width is a weight, so columns of 1 and 3 split a section's width one quarter to three
    // quarters.
    return UIColumn { std::move(slots), width };
}

// These are plain data that the constructor turns into Section objects, moving the columns out.
struct SectionSpec
{
    std::string title;
    juce::Colour colour;
    float width; // in the page's row
    std::vector<UIColumn> columns;
};

// A page title with its sections, listed left to right.
struct PageSpec
{
    std::string title;
    std::vector<SectionSpec> sections;
};

// The four operator sections differ only by the ids' offset of 11 per operator.
SectionSpec operatorSection(int number, juce::Colour colour)
{
    // Operator 3 gives k = 22, so Operator1Coarse + 22 must be operator 3's coarse. The ids of the
    // four operators must keep the same order with a stride of 11.
    const int k = 11 * (number - 1);
    // Fine and Velocity start two rows down so they sit below the envelope, which spans three
    // columns and two rows.
    return { "OPERATOR " + std::to_string(number), colour, 3.0f,
             { column({ slot(Operator1AmpAttack + k, 2.0f, 0.0f, 3.0f), slot(Operator1Mode + k),
                        slotWith(Operator1Coarse + k, Operator1FixedFrequency + k) }),
               column({ slot(Operator1Fine + k, 1.0f, 2.0f, 1.0f, { Operator1Multiplier + k }),
                        slot(Operator1Velocity + k) }),
               column({ slot(Operator1Volume + k, 2.0f, 2.0f) }) } };
}

// The two LFO sections differ only by the ids' offset of 10.
SectionSpec lfoSection(int number, juce::Colour colour)
{
    // LFO 2 gives k = 10, so each LFO 2 id must sit exactly 10 above its LFO 1 counterpart.
    const int k = 10 * (number - 1);
    return { "LFO " + std::to_string(number), colour, 10.0f,
             { column({ slot(Lfo1Meter + k, 3.0f) }),
               column({ slot(Lfo1Waveform + k, 2.0f), slot(Lfo1SyncOffset + k) }, 3.0f),
               column({ slot(Lfo1SyncMode + k), slot(Lfo1Destination1 + k), slot(Lfo1Destination2 + k) }, 3.0f),
               column({ slotWith(Lfo1FreeRate + k, Lfo1SyncRate + k), slot(Lfo1Amount1 + k), slot(Lfo1Amount2 + k) },
                      3.0f) } };
}

// The pages appear in the editor in this order, and sections within a page appear in the order
// listed.
std::vector<PageSpec> layout()
{
    // Three state or knob slots of 5/3 rows fill 5 rows, which matches the cutoff pad's 4 rows
    // plus the type's 1 in the next column.
    const float fiveThirds = 5.0f / 3.0f;
    // The cutoff pad spans 4/3 column widths.
    const float fourThirds = 4.0f / 3.0f;
    return {
        { "GENERAL",
          { { "OUTPUT", Krelix::green, 1.0f, { column({ slot(Peak, 2.0f), slot(Volume) }) } },
            { "VOICES", Krelix::orange, 2.0f,
              { column({ slot(PolyMode), slot(PitchBend), slot(Glide) }),
                column({ slot(Retrigger), slot(VibratoSpeed), slot(VibratoAmount) }) } },
            { "VELOCITY", Krelix::red, 1.0f, { column({ slot(VelocityFiltersLevel), slot(VelocityModEnvLevel) }) } },
            { "MODULATION", Krelix::yellow, 4.0f,
              { column({ slot(ModWheelDestination1), slot(SlideDestination1), slot(PressureDestination1) }),
                column({ slot(ModWheelAmount1), slot(SlideAmount1), slot(PressureAmount1) }),
                column({ slot(ModWheelDestination2), slot(SlideDestination2), slot(PressureDestination2) }),
                column({ slot(ModWheelAmount2), slot(SlideAmount2), slot(PressureAmount2) }) } },
            { "ARPEGGIATOR", Krelix::blue, 3.0f,
              { column({ slot(ArpeggiatorState), slot(ArpeggiatorSyncMode),
                         slotWith(ArpeggiatorFreeRate, ArpeggiatorSyncRate) }),
                column({ slot(ArpeggiatorPlayMode, 3.0f) }),
                column({ slot(ArpeggiatorOctaveRange), slot(ArpeggiatorGate), slot(ArpeggiatorRepeat) }) } } } },
        { "FM",
          { { "FM", Krelix::white, 2.0f,
              { column({ slot(Algorithm, 1.0f, 0.0f, 2.0f), slot(Feedback), slot(Octave) }),
                column({ slot(TimeRatio, 1.0f, 1.0f), slot(Tune) }) } },
            operatorSection(1, Krelix::orange), operatorSection(2, Krelix::green), operatorSection(3, Krelix::blue),
            operatorSection(4, Krelix::red) } },
        { "FILTER / DRIVE",
          { { "WAVESHAPER", Krelix::red, 5.0f,
              { column({ slot(WaveshaperState, 2.0f), slot(Drive, 2.0f), slot(WaveshaperBlend, 2.0f) }),
                column({ slot(WaveshaperAlgorithm, 1.2f, 0.0f, 4.0f), slot(WaveshaperView, 2.8f, 0.0f, 4.0f),
                         slot(WaveshaperOffset, 2.0f) }),
                column({ slot(WaveshaperDepth, 2.0f, 4.0f) }), column({ slot(WaveshaperPeriod, 2.0f, 4.0f) }),
                column({ slot(WaveshaperStrength, 2.0f, 4.0f) }) } },
            { "FILTER", Krelix::blue, 5.0f,
              { column({ slot(FilterState, fiveThirds), slot(FilterKeyboard, fiveThirds),
                         slot(FilterEnvelope, fiveThirds) }),
                column({ slot(FilterCutoff, 4.0f, 0.0f, fourThirds), slot(FilterType) }, 3.0f),
                column({ slot(DoubleFilter, 1.0f, 4.0f) }) } },
            { "FILTER ENVELOPE", Krelix::orange, 4.0f, { column({ slot(FilterAttack) }) } } } },
        { "MODULATION",
          { lfoSection(1, Krelix::green), lfoSection(2, Krelix::blue),
            { "ASSIGNBLE EG", Krelix::orange, 12.0f,
              { column({ slot(EnvelopeAttack, 2.0f, 0.0f, 4.0f), slot(EnvelopeDestination1) }),
                column({ slot(EnvelopeAmount1, 1.0f, 2.0f) }), column({ slot(EnvelopeDestination2, 1.0f, 2.0f) }),
                column({ slot(EnvelopeAmount2, 1.0f, 2.0f) }) } } } },
        { "MOTION",
          { { "", Krelix::blue.brighter(0.2f), 2.0f,
              { column({ slot(MotionSeqState), slot(MotionSeqMode),
                         slotWith(MotionSeqTrigForSteps, MotionSeqStepsPerBeat) }),
                column({ slot(MotionSeqArpReset), slot(MotionSeqDispatch), slot(MotionSeqGridSnap) }) } },
            { "MOTION SEQUENCER", Krelix::blue, 6.0f, { column({ slot(MotionSeqStep01) }) } },
            { "", Krelix::blue.darker(0.2f), 2.0f,
              { column({ slot(MotionSeqLength), slot(MotionSeqDestination1), slot(MotionSeqDestination2) }),
                column({ slot(MotionSeqRandomness), slot(MotionSeqAmount1), slot(MotionSeqAmount2) }) } } } },
        { "FXs",
          { { "CHORUS", Krelix::green, 2.0f,
              { column({ slot(ChorusState), slot(ChorusTime), slot(ChorusRate) }),
                column({ slot(ChorusDepth), slot(ChorusFeedback), slot(ChorusMix) }) } },
            { "TREMOLO", Krelix::orange, 1.0f, { column({ slot(TremoloState), slot(TremoloRate), slot(TremoloAmount) }) } },
            { "DELAY", Krelix::yellow, 3.0f,
              { column({ slot(DelayState), slot(DelayPingPong), slot(DelayStereo) }),
                column({ slot(DelaySyncMode), slot(DelayLowPass), slot(DelayHighPass) }),
                column({ slotWith(DelayFreeTime, DelaySyncTime), slot(DelayFeedback), slot(DelayMix) }) } },
            { "REVERB", Krelix::blue, 2.0f,
              { column({ slot(ReverbState), slot(ReverbLowCut), slot(ReverbPreDelay) }),
                column({ slot(ReverbLength), slot(ReverbColor), slot(ReverbMix) }) } } } },
    };
}

// The ten control kinds of this design, by the words its tables use.
constexpr int slider = ContainerType::Slider;
constexpr int knob = ContainerType::Knob;
constexpr int onOff = ContainerType::OnOff;
constexpr int filterPad = ContainerType::Filter;
constexpr int radio = ContainerType::Radio;
constexpr int peakMeter = ContainerType::PeakMeter;
constexpr int dropDown = ContainerType::DropdownList;
constexpr int curveSequencer = ContainerType::CurveSequencer;
constexpr int waveshaperView = ContainerType::WaveshaperView;
constexpr int envelope = ContainerType::ADSR;

// getUiSettings turns each tick into the pair {left, right} of booleans.
enum class Tick
{
    none,
    left,  // a modulation amount, pointing at its destination
    right, // a modulation destination, pointing at its amount
};

// One control record per parameter id. The extras are ids of further parameters the control edits,
// and the values are its state labels.
struct Control
{
    int id;
    const char* label;
    int kind;
    std::vector<int> extras = {};
    std::vector<std::string> values = {};
    Tick tick = Tick::none;
};

// The range includes both ends. MotionSeqStep02 to MotionSeqStep16 gives 15 ids when those ids are
// consecutive, and a first above the last gives none.
std::vector<int> idRange(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Every parameter with a control of its own. The ids missing here are edited inside another's
// control: the envelope editors' decay, sustain and release, the filter's resonance and the
// sequencer's steps 2 to 16.
std::vector<Control> controls()
{
    // The index of each mode matters: the LFO swap rules show the sync rate only at index 1,
    // "Beat", and the enable rules show the sync offset only there.
    const std::vector<std::string> lfoModes { "Free", "Beat", "Trig" };
    const std::vector<std::string> lfoShapes { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    // The table does not have to follow the page order. Settings are looked up by id.
    std::vector<Control> table {
        { Volume, "VOLUME", knob },
        { Peak, "PEAK", peakMeter },
        { PolyMode, "POLY", onOff },
        { PitchBend, "PITCH BEND", knob },
        { Glide, "GLIDE", knob },
        { Retrigger, "RETRIGGER", onOff },
        { VibratoSpeed, "VIB. SPEED", knob },
        { VibratoAmount, "VIB. AMOUNT", knob },
        { VelocityFiltersLevel, "FILTER", knob },
        { VelocityModEnvLevel, "EG", knob },
        { ModWheelDestination1, "MOD. WHEEL", dropDown, {}, {}, Tick::right },
        { ModWheelAmount1, "AMOUNT", knob, {}, {}, Tick::left },
        { ModWheelDestination2, "MOD. WHEEL", dropDown, {}, {}, Tick::right },
        { ModWheelAmount2, "AMOUNT", knob, {}, {}, Tick::left },
        { PressureDestination1, "PRESSURE", dropDown, {}, {}, Tick::right },
        { PressureAmount1, "AMOUNT", knob, {}, {}, Tick::left },
        { PressureDestination2, "PRESSURE", dropDown, {}, {}, Tick::right },
        { PressureAmount2, "AMOUNT", knob, {}, {}, Tick::left },
        { SlideDestination1, "SLIDE", dropDown, {}, {}, Tick::right },
        { SlideAmount1, "AMOUNT", knob, {}, {}, Tick::left },
        { SlideDestination2, "SLIDE", dropDown, {}, {}, Tick::right },
        { SlideAmount2, "AMOUNT", knob, {}, {}, Tick::left },
        { ArpeggiatorState, "STATE", onOff },
        { ArpeggiatorSyncMode, "MODE", radio, {}, { "Free", "Sync", "Beat" } },
        { ArpeggiatorSyncRate, "RATE", knob },
        { ArpeggiatorFreeRate, "RATE", knob },
        { ArpeggiatorPlayMode, "MODE", radio, {}, { "Normal", "Up", "Down", "Up & Down", "Random" } },
        { ArpeggiatorOctaveRange, "OCTAVE", knob },
        { ArpeggiatorGate, "GATE", knob },
        { ArpeggiatorRepeat, "REPEAT", knob },
        { Feedback, "FEEDBACK", knob },
        { Algorithm, "ALGORITHM", dropDown, {}, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" } },
        { TimeRatio, "TIME", knob },
        { Octave, "OCTAVE", knob },
        { Tune, "TUNE", knob },
        { Fine, "FINE", knob },
        { WaveshaperState, "STATE", onOff },
        { Drive, "DRIVE", knob },
        { WaveshaperBlend, "BLEND", knob },
        { WaveshaperAlgorithm, "ALGORITHM", dropDown, {},
          { "Hard Clip", "Soft Clip", "Hyperbolic Tangent", "Exponential", "Sinoid Fold", "Polynomial Order 2",
            "Polynomial Order 3", "Polynomial Order 4", "Polynomial Order 5" } },
        // Drags the offset vertically and the depth horizontally, beside their own knobs.
        { WaveshaperView, "", waveshaperView, { WaveshaperOffset, WaveshaperDepth } },
        { WaveshaperStrength, "STRENGTH", knob },
        { WaveshaperDepth, "DEPTH", knob },
        { WaveshaperPeriod, "PERIOD", knob },
        { WaveshaperOffset, "OFFSET", knob },
        { FilterState, "STATE", onOff },
        { FilterType, "TYPE", radio, {}, { "lowpass", "hipass", "bandpass", "notch" } },
        { FilterCutoff, "FILTER", filterPad, { FilterResonance } },
        { FilterEnvelope, "ENVELOPE", knob },
        { FilterKeyboard, "KEYBOARD", knob },
        // The same text on and off: the lit face alone tells the two apart.
        { DoubleFilter, "x2", onOff, {}, { "x2", "x2" } },
        { FilterAttack, "", envelope, { FilterDecay, FilterSustain, FilterRelease } },
        { EnvelopeAttack, "", envelope, { EnvelopeDecay, EnvelopeSustain, EnvelopeRelease } },
        { EnvelopeDestination1, "DESTINATION", dropDown, {}, {}, Tick::right },
        { EnvelopeAmount1, "AMOUNT", knob, {}, {}, Tick::left },
        { EnvelopeDestination2, "DESTINATION", dropDown, {}, {}, Tick::right },
        { EnvelopeAmount2, "AMOUNT", knob, {}, {}, Tick::left },
        { MotionSeqState, "STATE", onOff },
        { MotionSeqMode, "MODE", radio, {}, { "Trig", "Beat" } },
        { MotionSeqLength, "LENGTH", knob },
        { MotionSeqArpReset, "ARP RESET", onOff },
        { MotionSeqDispatch, "DISPATCH", radio, {}, { "Global", "Notes" } },
        { MotionSeqGridSnap, "SNAP", onOff },
        { MotionSeqStepsPerBeat, "STEPS", knob },
        { MotionSeqTrigForSteps, "STEPS", knob },
        { MotionSeqRandomness, "RANDOMNESS", knob },
        { MotionSeqStep01, "Sequencer", curveSequencer, idRange(MotionSeqStep02, MotionSeqStep16) },
        { MotionSeqCurrentStep, "PEAK", peakMeter },
        { MotionSeqDestination1, "DESTINATION 1", dropDown, {}, {}, Tick::right },
        { MotionSeqAmount1, "AMOUNT 1", knob, {}, {}, Tick::left },
        { MotionSeqDestination2, "DESTINATION 2", dropDown, {}, {}, Tick::right },
        { MotionSeqAmount2, "AMOUNT 1", knob, {}, {}, Tick::left },
        { ChorusState, "STATE", onOff },
        { ChorusTime, "TIME", knob },
        { ChorusRate, "RATE", knob },
        { ChorusFeedback, "FEEDBACK", knob },
        { ChorusDepth, "DEPTH", knob },
        { ChorusMix, "MIX", knob },
        { TremoloState, "STATE", onOff },
        { TremoloRate, "RATE", knob },
        { TremoloAmount, "AMOUNT", knob },
        { DelayState, "STATE", onOff },
        { DelayPingPong, "PING PONG", onOff },
        { DelaySyncMode, "MODE", radio, {}, { "Free", "Sync" } },
        { DelayLowPass, "LOW PASS", knob },
        { DelayHighPass, "HIGH PASS", knob },
        { DelayStereo, "STEREO", knob },
        { DelayFreeTime, "TIME", knob },
        { DelaySyncTime, "TIME", knob },
        { DelayFeedback, "FEEDBACK", knob },
        { DelayMix, "MIX", knob },
        { ReverbState, "STATE", onOff },
        { ReverbPreDelay, "PRE DELAY", knob },
        { ReverbLowCut, "LOW CUT", knob },
        { ReverbLength, "LENGTH", knob },
        { ReverbColor, "COLOR", knob },
        { ReverbMix, "MIX", knob },
    };
    // The two LFOs' controls differ only by the ids' offset of 10.
    for (int k = 0; k < 20; k += 10)
    {
        // k takes the values 0 and 10, one pass per LFO.
        const std::vector<Control> lfo {
            { Lfo1SyncMode + k, "MODE", radio, {}, lfoModes },
            { Lfo1SyncRate + k, "RATE", knob },
            { Lfo1SyncOffset + k, "OFFSET", knob },
            { Lfo1FreeRate + k, "RATE", knob },
            { Lfo1Waveform + k, "SHAPE", radio, {}, lfoShapes },
            { Lfo1Meter + k, "METER", peakMeter },
            { Lfo1Destination1 + k, "DESTINATION", dropDown, {}, {}, Tick::right },
            { Lfo1Amount1 + k, "AMOUNT", knob, {}, {}, Tick::left },
            { Lfo1Destination2 + k, "DESTINATION", dropDown, {}, {}, Tick::right },
            { Lfo1Amount2 + k, "AMOUNT", knob, {}, {}, Tick::left },
        };
        // The LFO records follow the fixed table.
        table.insert(table.end(), lfo.begin(), lfo.end());
    }
    // The four operators' controls differ only by the ids' offset of 11 per operator.
    for (int k = 0; k < 44; k += 11)
    {
        // k takes the values 0, 11, 22 and 33, one pass per operator.
        const std::vector<Control> op {
            { Operator1Mode + k, "FIXED", onOff },
            { Operator1Coarse + k, "COARSE", knob },
            { Operator1Fine + k, "FINE", knob },
            { Operator1FixedFrequency + k, "FREQUENCY", knob },
            { Operator1Multiplier + k, "MULTIPLIER", knob },
            { Operator1Velocity + k, "VELOCITY", knob },
            { Operator1Volume + k, "VOLUME", slider },
            { Operator1AmpAttack + k, "", envelope,
              { Operator1AmpDecay + k, Operator1AmpSustain + k, Operator1AmpRelease + k } },
        };
        // Each operator's amplitude envelope gets its decay, sustain and release ids as extras.
        table.insert(table.end(), op.begin(), op.end());
    }
    return table;
}

// A condition that a switch is on: any non-zero value.
ParameterGroup::StateParameter isOn(int id)
{
    return ParameterGroup::StateParameter(id, {});
}

ParameterGroup::StateParameter hasValue(int id, int value)
{
    // hasValue(PolyMode, 0) holds only while POLY is at 0, so Retrigger is governed by POLY being
    // off.
    return ParameterGroup::StateParameter(id, { value });
}

std::vector<ParameterGroup*> makeEnableRules()
{
    // Each entry pairs the conditions with the ids of the controls they govern, and the last two
    // entries carry two conditions each.
    const std::vector<std::pair<std::vector<ParameterGroup::StateParameter>, std::vector<int>>> rules {
        { { hasValue(PolyMode, 0) }, { Retrigger } },
        { { isOn(ArpeggiatorState) },
          { ArpeggiatorPlayMode, ArpeggiatorSyncMode, ArpeggiatorFreeRate, ArpeggiatorSyncRate,
            ArpeggiatorOctaveRange, ArpeggiatorGate, ArpeggiatorRepeat } },
        { { hasValue(Lfo1SyncMode, 1) }, { Lfo1SyncOffset } },
        { { hasValue(Lfo2SyncMode, 1) }, { Lfo2SyncOffset } },
        { { isOn(WaveshaperState) },
          { Drive, WaveshaperBlend, WaveshaperAlgorithm, WaveshaperView, WaveshaperOffset, WaveshaperDepth,
            WaveshaperPeriod, WaveshaperStrength } },
        { { isOn(FilterState) }, { FilterKeyboard, FilterEnvelope, FilterCutoff, FilterType, DoubleFilter } },
        { { isOn(MotionSeqState) },
          { MotionSeqMode, MotionSeqStepsPerBeat, MotionSeqTrigForSteps, MotionSeqGridSnap, MotionSeqStep01,
            MotionSeqLength, MotionSeqRandomness, MotionSeqDestination1, MotionSeqDestination2, MotionSeqAmount1,
            MotionSeqAmount2 } },
        { { isOn(ChorusState) }, { ChorusTime, ChorusRate, ChorusDepth, ChorusFeedback, ChorusMix } },
        { { isOn(TremoloState) }, { TremoloRate, TremoloAmount } },
        { { isOn(DelayState) },
          { DelayPingPong, DelaySyncMode, DelayLowPass, DelayHighPass, DelayFreeTime, DelaySyncTime, DelayFeedback,
            DelayMix } },
        { { isOn(ReverbState) }, { ReverbLowCut, ReverbPreDelay, ReverbLength, ReverbColor, ReverbMix } },
        { { isOn(MotionSeqState), hasValue(MotionSeqMode, 0) }, { MotionSeqArpReset, MotionSeqDispatch } },
        { { isOn(DelayState), isOn(DelayPingPong) }, { DelayStereo } },
    };
    // Each rule becomes a ParameterGroup allocated here, and the design keeps the pointers and
    // hands out the same ones on every request.
    std::vector<ParameterGroup*> groups;
    for (const auto& [conditions, governed] : rules)
        groups.push_back(new ParameterGroup(conditions, governed, false));
    return groups;
}

std::vector<MutableGroup*> makeSwapRules()
{
    // Each entry pairs a switch id with one list of ids per switch value. At value 1 an operator
    // shows its fixed frequency and multiplier in place of its coarse and fine.
    const std::vector<std::pair<int, std::vector<std::vector<int>>>> rules {
        { ArpeggiatorSyncMode, { { ArpeggiatorFreeRate }, { ArpeggiatorSyncRate }, { ArpeggiatorSyncRate } } },
        { Operator1Mode, { { Operator1Coarse, Operator1Fine }, { Operator1FixedFrequency, Operator1Multiplier } } },
        { Operator2Mode, { { Operator2Coarse, Operator2Fine }, { Operator2FixedFrequency, Operator2Multiplier } } },
        { Operator3Mode, { { Operator3Coarse, Operator3Fine }, { Operator3FixedFrequency, Operator3Multiplier } } },
        { Operator4Mode, { { Operator4Coarse, Operator4Fine }, { Operator4FixedFrequency, Operator4Multiplier } } },
        // "Trig" runs free like "Free", restarted by each note.
        { Lfo1SyncMode, { { Lfo1FreeRate }, { Lfo1SyncRate }, { Lfo1FreeRate } } },
        { Lfo2SyncMode, { { Lfo2FreeRate }, { Lfo2SyncRate }, { Lfo2FreeRate } } },
        { MotionSeqMode, { { MotionSeqTrigForSteps }, { MotionSeqStepsPerBeat } } },
        { DelaySyncMode, { { DelayFreeTime }, { DelaySyncTime } } },
    };
    // These groups are allocated once here, and getMutableGroups returns these pointers.
    std::vector<MutableGroup*> groups;
    for (const auto& [switchId, lists] : rules)
        groups.push_back(new MutableGroup(switchId, lists));
    return groups;
}
} // namespace

// A base size of 1400 x 590 with scales from 0.5 to 1.2 gives sizes from 700 x 295 to 1680 x 708.
SpraxDesign::SpraxDesign()
{
    width = 1400;
    height = 590;
    minScale = 0.5f;
    maxScale = 1.2f;

    // The size leaves out the trailing zero byte. When the text does not parse, the element is
    // null, and getAppLogo then returns null.
    appLogo = juce::XmlDocument(juce::String::fromUTF8(SpraxBinaryData::SpraxLogo_svg,
                                                       SpraxBinaryData::SpraxLogo_svgSize))
                  .getDocumentElement(false);

    // layout() is a temporary that lives through the loop, so its sections can be moved from.
    for (PageSpec& spec : layout())
    {
        PageParts parts;
        std::vector<UISection> placed;
        for (SectionSpec& s : spec.sections)
        {
            parts.sections.push_back(
                std::make_unique<Section>(std::move(s.columns), s.title, s.colour, -1, -1, false, true, true));
            // The raw pointer stays valid when parts moves into pages, because moving a unique_ptr
            // leaves the Section where it is.
            placed.push_back(UISection { parts.sections.back().get(), s.width, 0, 1.0f, 0 });
        }
        // The page receives the sections in the same order as the spec.
        parts.page = std::make_unique<Page>(std::move(placed), spec.title);
        pages.push_back(std::move(parts));
    }

    enableRules = makeEnableRules();
    swapRules = makeSwapRules();
}

// The page is destroyed before its sections, because it holds raw pointers to them. Sections and
// pages are removed from last to first.
SpraxDesign::~SpraxDesign()
{
    while (!pages.empty())
    {
        PageParts& last = pages.back();
        last.page.reset();
        while (!last.sections.empty())
            last.sections.pop_back();
        pages.pop_back();
    }
}

// The same groups are returned on every call, built once in the constructor.
std::vector<ParameterGroup*> SpraxDesign::getParameterGroups()
{
    return enableRules;
}

std::vector<MutableGroup*> SpraxDesign::getMutableGroups()
{
    return swapRules;
}

// One pointer per page in layout order. The pages stay owned by this design.
std::vector<Page*> SpraxDesign::getUiStack()
{
    std::vector<Page*> stack;
    for (const PageParts& parts : pages)
        stack.push_back(parts.page.get());
    return stack;
}

// Built anew from the table on each call. emplace keeps the first record for an id, so a later
// duplicate is dropped.
std::map<int, ParameterUISettings> SpraxDesign::getUiSettings()
{
    std::map<int, ParameterUISettings> settings;
    for (const Control& c : controls())
        settings.emplace(c.id, ParameterUISettings(c.label, c.kind, c.extras, false, c.values,
                                                   { c.tick == Tick::left, c.tick == Tick::right }, {}));
    return settings;
}

// The element stays owned by this design and may be null.
juce::XmlElement* SpraxDesign::getAppLogo()
{
    return appLogo.get();
}

std::vector<juce::String> SpraxDesign::getCategories()
{
    // The preset categories are a fixed list in alphabetical order.
    return { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs", "Keys", "Lead", "Mpe", "Pads", "Sequence" };
}

bool SpraxDesign::showPresetPackInfo()
{
    // This design always asks for preset pack information.
    return true;
}
