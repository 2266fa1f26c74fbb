/*
 * Holds the instrument editor's expected design as constant tables for the tests to read. pages()
 * nests pages, sections, columns and slots, and each slot names the parameter it places.
 * controls() gives each parameter's label, control kind and choice labels. enableRules and
 * swapRules say which controls depend on other parameters. Slots and controls meet through the
 * parameter id, and a slot's alternatives share its place with the ids that a swap rule exchanges.
 * slotBounds turns a slot position and a section size into pixel bounds, so the table layout can
 * be compared with the built editor.
 */
#pragma once

// The instrument editor's design as its documentation tables give it, typed in row by row: the
// pages with their sections, columns and slots, every parameter's control, and the enable and swap
// rules. The tests hold the design and the built editor against these tables; each id is typed
// with its catalogue name, so a wrong number shows as a wrong name.

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>
#include <string>
#include <vector>

namespace SpraxTables
{
// Pairs a parameter id with its catalogue name; every table writes it as a brace pair { id, "Name"
// }.
struct Id
{
    int id;
    // Every row points this at a string literal, so the struct owns no storage.
    const char* name;
};

// One control place in a column, measured in the section's row units; slotBounds stacks a column's
// slots downward by summing top plus height of the slots before it.
struct Slot
{
    Id parameter;
    // Rows the control takes. Fractions are allowed: in the waveshaper's second column, heights
    // 1.2 and 2.8 together fill four rows.
    float height;
    // Empty rows left above the control. WaveshaperDepth has top 4 because the algorithm and view
    // controls above it, four rows in all, reach across from the column to its left.
    float top;
    // Multiplier on the column's own width, so a control can reach into the columns to its right;
    // Operator1AmpAttack has span 3 in a width-1 column and covers all three operator columns.
    float span;
    // Ids whose controls take this slot's bounds instead of the main parameter. Each pair here
    // also appears in a swap rule, e.g. Operator1Coarse 31 with Operator1FixedFrequency 33.
    std::vector<Id> alternatives = {};
};

// A vertical strip of slots whose width counts in units shared by all columns of its section.
struct Column
{
    // Relative width: slotBounds divides the inner width by the sum of all column widths, so
    // FILTER's widths 1, 3 and 1 give the middle column three fifths.
    float width;
    std::vector<Slot> slots;
};

// A titled, coloured block on a page; slotBounds derives its layout from the columns alone.
struct Section
{
    // May be empty, as for the two side sections of the MOTION page.
    const char* title;
    // Taken from the Krelix palette, except for the two untitled MOTION sections, which give RGB
    // values directly.
    juce::Colour colour;
    // slotBounds does not read this, and it need not equal the column widths' sum: ASSIGNBLE EG
    // has width 12 over four columns of width 1.
    float width;
    std::vector<Column> columns;
};

// A titled page that keeps its sections in the listed order.
struct Page
{
    const char* title;
    std::vector<Section> sections;
};

// Five thirds: three FILTER slots of this height in the first column add up to five rows. This
// matches the cutoff pad's 4 rows plus the type's 1 in the next column.
inline const float fiveThirds = 1.6666666f;
// Four thirds: as FilterCutoff's span in a width-3 column it gives 4 column units, so the pad
// reaches over the following width-1 column, where DoubleFilter sits below it at top 4.
inline const float fourThirds = 1.3333334f;

// Builds the page table once, on the first call, as a function-local static; the returned
// reference stays valid for the rest of the program.
inline const std::vector<Page>& pages()
{
    // The rows are nested brace initialisers: a slot reads { { id, name }, height, top, span,
    // alternatives }, a column { width, slots }, a section { title, colour, width, columns } and a
    // page { title, sections }.
    static const std::vector<Page> table {
        { "GENERAL",
          { { "OUTPUT", Krelix::green, 1, { { 1, { { { 1, "Peak" }, 2, 0, 1 }, { { 0, "Volume" }, 1, 0, 1 } } } } },
            { "VOICES", Krelix::orange, 2,
              { { 1,
                  { { { 2, "PolyMode" }, 1, 0, 1 }, { { 3, "PitchBend" }, 1, 0, 1 }, { { 4, "Glide" }, 1, 0, 1 } } },
                { 1,
                  { { { 5, "Retrigger" }, 1, 0, 1 },
                    { { 6, "VibratoSpeed" }, 1, 0, 1 },
                    { { 7, "VibratoAmount" }, 1, 0, 1 } } } } },
            { "VELOCITY", Krelix::red, 1,
              { { 1, { { { 8, "VelocityFiltersLevel" }, 1, 0, 1 }, { { 9, "VelocityModEnvLevel" }, 1, 0, 1 } } } } },
            { "MODULATION", Krelix::yellow, 4,
              { { 1,
                  { { { 10, "ModWheelDestination1" }, 1, 0, 1 },
                    { { 18, "SlideDestination1" }, 1, 0, 1 },
                    { { 14, "PressureDestination1" }, 1, 0, 1 } } },
                { 1,
                  { { { 11, "ModWheelAmount1" }, 1, 0, 1 },
                    { { 19, "SlideAmount1" }, 1, 0, 1 },
                    { { 15, "PressureAmount1" }, 1, 0, 1 } } },
                { 1,
                  { { { 12, "ModWheelDestination2" }, 1, 0, 1 },
                    { { 20, "SlideDestination2" }, 1, 0, 1 },
                    { { 16, "PressureDestination2" }, 1, 0, 1 } } },
                { 1,
                  { { { 13, "ModWheelAmount2" }, 1, 0, 1 },
                    { { 21, "SlideAmount2" }, 1, 0, 1 },
                    { { 17, "PressureAmount2" }, 1, 0, 1 } } } } },
            { "ARPEGGIATOR", Krelix::blue, 3,
              { { 1,
                  { { { 22, "ArpeggiatorState" }, 1, 0, 1 },
                    { { 23, "ArpeggiatorSyncMode" }, 1, 0, 1 },
                    { { 25, "ArpeggiatorFreeRate" }, 1, 0, 1, { { 24, "ArpeggiatorSyncRate" } } } } },
                { 1, { { { 26, "ArpeggiatorPlayMode" }, 3, 0, 1 } } },
                { 1,
                  { { { 27, "ArpeggiatorOctaveRange" }, 1, 0, 1 },
                    { { 28, "ArpeggiatorGate" }, 1, 0, 1 },
                    { { 29, "ArpeggiatorRepeat" }, 1, 0, 1 } } } } } } },
        { "FM",
          { { "FM", Krelix::white, 2,
              { { 1,
                  { { { 75, "Algorithm" }, 1, 0, 2 }, { { 74, "Feedback" }, 1, 0, 1 }, { { 77, "Octave" }, 1, 0, 1 } } },
                { 1, { { { 76, "TimeRatio" }, 1, 1, 1 }, { { 78, "Tune" }, 1, 0, 1 } } } } },
            { "OPERATOR 1", Krelix::orange, 3,
              { { 1,
                  { { { 37, "Operator1AmpAttack" }, 2, 0, 3 },
                    { { 30, "Operator1Mode" }, 1, 0, 1 },
                    { { 31, "Operator1Coarse" }, 1, 0, 1, { { 33, "Operator1FixedFrequency" } } } } },
                { 1,
                  { { { 32, "Operator1Fine" }, 1, 2, 1, { { 34, "Operator1Multiplier" } } },
                    { { 35, "Operator1Velocity" }, 1, 0, 1 } } },
                { 1, { { { 36, "Operator1Volume" }, 2, 2, 1 } } } } },
            { "OPERATOR 2", Krelix::green, 3,
              { { 1,
                  { { { 48, "Operator2AmpAttack" }, 2, 0, 3 },
                    { { 41, "Operator2Mode" }, 1, 0, 1 },
                    { { 42, "Operator2Coarse" }, 1, 0, 1, { { 44, "Operator2FixedFrequency" } } } } },
                { 1,
                  { { { 43, "Operator2Fine" }, 1, 2, 1, { { 45, "Operator2Multiplier" } } },
                    { { 46, "Operator2Velocity" }, 1, 0, 1 } } },
                { 1, { { { 47, "Operator2Volume" }, 2, 2, 1 } } } } },
            { "OPERATOR 3", Krelix::blue, 3,
              { { 1,
                  { { { 59, "Operator3AmpAttack" }, 2, 0, 3 },
                    { { 52, "Operator3Mode" }, 1, 0, 1 },
                    { { 53, "Operator3Coarse" }, 1, 0, 1, { { 55, "Operator3FixedFrequency" } } } } },
                { 1,
                  { { { 54, "Operator3Fine" }, 1, 2, 1, { { 56, "Operator3Multiplier" } } },
                    { { 57, "Operator3Velocity" }, 1, 0, 1 } } },
                { 1, { { { 58, "Operator3Volume" }, 2, 2, 1 } } } } },
            { "OPERATOR 4", Krelix::red, 3,
              { { 1,
                  { { { 70, "Operator4AmpAttack" }, 2, 0, 3 },
                    { { 63, "Operator4Mode" }, 1, 0, 1 },
                    { { 64, "Operator4Coarse" }, 1, 0, 1, { { 66, "Operator4FixedFrequency" } } } } },
                { 1,
                  { { { 65, "Operator4Fine" }, 1, 2, 1, { { 67, "Operator4Multiplier" } } },
                    { { 68, "Operator4Velocity" }, 1, 0, 1 } } },
                { 1, { { { 69, "Operator4Volume" }, 2, 2, 1 } } } } } } },
        { "FILTER / DRIVE",
          { { "WAVESHAPER", Krelix::red, 5,
              { { 1,
                  { { { 80, "WaveshaperState" }, 2, 0, 1 },
                    { { 81, "Drive" }, 2, 0, 1 },
                    { { 82, "WaveshaperBlend" }, 2, 0, 1 } } },
                { 1,
                  { { { 83, "WaveshaperAlgorithm" }, 1.2f, 0, 4 },
                    { { 84, "WaveshaperView" }, 2.8f, 0, 4 },
                    { { 88, "WaveshaperOffset" }, 2, 0, 1 } } },
                { 1, { { { 86, "WaveshaperDepth" }, 2, 4, 1 } } },
                { 1, { { { 87, "WaveshaperPeriod" }, 2, 4, 1 } } },
                { 1, { { { 85, "WaveshaperStrength" }, 2, 4, 1 } } } } },
            { "FILTER", Krelix::blue, 5,
              { { 1,
                  { { { 89, "FilterState" }, fiveThirds, 0, 1 },
                    { { 94, "FilterKeyboard" }, fiveThirds, 0, 1 },
                    { { 93, "FilterEnvelope" }, fiveThirds, 0, 1 } } },
                { 3, { { { 91, "FilterCutoff" }, 4, 0, fourThirds }, { { 90, "FilterType" }, 1, 0, 1 } } },
                { 1, { { { 95, "DoubleFilter" }, 1, 4, 1 } } } } },
            { "FILTER ENVELOPE", Krelix::orange, 4, { { 1, { { { 96, "FilterAttack" }, 1, 0, 1 } } } } } } },
        { "MODULATION",
          { { "LFO 1", Krelix::green, 10,
              { { 1, { { { 105, "Lfo1Meter" }, 3, 0, 1 } } },
                { 3, { { { 104, "Lfo1Waveform" }, 2, 0, 1 }, { { 102, "Lfo1SyncOffset" }, 1, 0, 1 } } },
                { 3,
                  { { { 100, "Lfo1SyncMode" }, 1, 0, 1 },
                    { { 106, "Lfo1Destination1" }, 1, 0, 1 },
                    { { 108, "Lfo1Destination2" }, 1, 0, 1 } } },
                { 3,
                  { { { 103, "Lfo1FreeRate" }, 1, 0, 1, { { 101, "Lfo1SyncRate" } } },
                    { { 107, "Lfo1Amount1" }, 1, 0, 1 },
                    { { 109, "Lfo1Amount2" }, 1, 0, 1 } } } } },
            { "LFO 2", Krelix::blue, 10,
              { { 1, { { { 115, "Lfo2Meter" }, 3, 0, 1 } } },
                { 3, { { { 114, "Lfo2Waveform" }, 2, 0, 1 }, { { 112, "Lfo2SyncOffset" }, 1, 0, 1 } } },
                { 3,
                  { { { 110, "Lfo2SyncMode" }, 1, 0, 1 },
                    { { 116, "Lfo2Destination1" }, 1, 0, 1 },
                    { { 118, "Lfo2Destination2" }, 1, 0, 1 } } },
                { 3,
                  { { { 113, "Lfo2FreeRate" }, 1, 0, 1, { { 111, "Lfo2SyncRate" } } },
                    { { 117, "Lfo2Amount1" }, 1, 0, 1 },
                    { { 119, "Lfo2Amount2" }, 1, 0, 1 } } } } },
            { "ASSIGNBLE EG", Krelix::orange, 12,
              { { 1, { { { 120, "EnvelopeAttack" }, 2, 0, 4 }, { { 124, "EnvelopeDestination1" }, 1, 0, 1 } } },
                { 1, { { { 125, "EnvelopeAmount1" }, 1, 2, 1 } } },
                { 1, { { { 126, "EnvelopeDestination2" }, 1, 2, 1 } } },
                { 1, { { { 127, "EnvelopeAmount2" }, 1, 2, 1 } } } } } } },
        { "MOTION",
          { { "", juce::Colour(42, 195, 249), 2,
              { { 1,
                  { { { 128, "MotionSeqState" }, 1, 0, 1 },
                    { { 129, "MotionSeqMode" }, 1, 0, 1 },
                    { { 135, "MotionSeqTrigForSteps" }, 1, 0, 1, { { 134, "MotionSeqStepsPerBeat" } } } } },
                { 1,
                  { { { 131, "MotionSeqArpReset" }, 1, 0, 1 },
                    { { 132, "MotionSeqDispatch" }, 1, 0, 1 },
                    { { 133, "MotionSeqGridSnap" }, 1, 0, 1 } } } } },
            { "MOTION SEQUENCER", Krelix::blue, 6, { { 1, { { { 137, "MotionSeqStep01" }, 1, 0, 1 } } } } },
            { "", juce::Colour(0, 153, 206), 2,
              { { 1,
                  { { { 130, "MotionSeqLength" }, 1, 0, 1 },
                    { { 154, "MotionSeqDestination1" }, 1, 0, 1 },
                    { { 156, "MotionSeqDestination2" }, 1, 0, 1 } } },
                { 1,
                  { { { 136, "MotionSeqRandomness" }, 1, 0, 1 },
                    { { 155, "MotionSeqAmount1" }, 1, 0, 1 },
                    { { 157, "MotionSeqAmount2" }, 1, 0, 1 } } } } } } },
        { "FXs",
          { { "CHORUS", Krelix::green, 2,
              { { 1,
                  { { { 158, "ChorusState" }, 1, 0, 1 },
                    { { 159, "ChorusTime" }, 1, 0, 1 },
                    { { 160, "ChorusRate" }, 1, 0, 1 } } },
                { 1,
                  { { { 162, "ChorusDepth" }, 1, 0, 1 },
                    { { 161, "ChorusFeedback" }, 1, 0, 1 },
                    { { 163, "ChorusMix" }, 1, 0, 1 } } } } },
            { "TREMOLO", Krelix::orange, 1,
              { { 1,
                  { { { 164, "TremoloState" }, 1, 0, 1 },
                    { { 165, "TremoloRate" }, 1, 0, 1 },
                    { { 166, "TremoloAmount" }, 1, 0, 1 } } } } },
            { "DELAY", Krelix::yellow, 3,
              { { 1,
                  { { { 167, "DelayState" }, 1, 0, 1 },
                    { { 168, "DelayPingPong" }, 1, 0, 1 },
                    { { 172, "DelayStereo" }, 1, 0, 1 } } },
                { 1,
                  { { { 169, "DelaySyncMode" }, 1, 0, 1 },
                    { { 170, "DelayLowPass" }, 1, 0, 1 },
                    { { 171, "DelayHighPass" }, 1, 0, 1 } } },
                { 1,
                  { { { 173, "DelayFreeTime" }, 1, 0, 1, { { 174, "DelaySyncTime" } } },
                    { { 175, "DelayFeedback" }, 1, 0, 1 },
                    { { 176, "DelayMix" }, 1, 0, 1 } } } } },
            { "REVERB", Krelix::blue, 2,
              { { 1,
                  { { { 177, "ReverbState" }, 1, 0, 1 },
                    { { 179, "ReverbLowCut" }, 1, 0, 1 },
                    { { 178, "ReverbPreDelay" }, 1, 0, 1 } } },
                { 1,
                  { { { 180, "ReverbLength" }, 1, 0, 1 },
                    { { 181, "ReverbColor" }, 1, 0, 1 },
                    { { 182, "ReverbMix" }, 1, 0, 1 } } } } } } },
    };
    return table;
}

// Control kinds by their codes.
enum Kind : int
{
    // Used only by the four operator Volume rows.
    slider = 0,
    knob = 2,
    onOff = 4,
    // Used only by FilterCutoff, whose extras hold id 92.
    filterPad = 11,
    // Radio rows carry their choice labels in values.
    radio = 13,
    // Used by Peak, both LFO meters and MotionSeqCurrentStep.
    peakMeter = 14,
    // Only Algorithm and WaveshaperAlgorithm list values; the destination drop-downs leave values
    // empty.
    dropDown = 16,
    // Used only by MotionSeqStep01, whose fifteen extras, 138 to 152, are edited in the same
    // control.
    curveSequencer = 20,
    // Used only by WaveshaperView; its extras 88 and 86 also keep knobs of their own.
    waveshaperView = 21,
    // Used by the four operator envelopes, FilterAttack and EnvelopeAttack, and each of these
    // names three more ids in extras.
    envelope = 24,
};

// A side marker used only in pairs: each destination drop-down is right and the amount knob listed
// after it is left. All other controls stay none.
enum Tick
{
    none,
    left,
    right,
};

// One row for each parameter that has a control of its own, joined to the page slots by id; the
// name repeats the Id name used in pages().
struct Control
{
    int id;
    const char* name;
    // Expected caption. It is empty for the envelopes and the waveshaper view, and several rows
    // share one text, such as AMOUNT.
    const char* label;
    Kind kind;
    // Further ids edited inside this control. They need not lack controls of their own, as
    // WaveshaperView shows.
    std::vector<int> extras = {};
    // Choice labels in order, for the radios, the two drop-downs with fixed choices and
    // DoubleFilter's pair of x2 labels; empty otherwise.
    std::vector<std::string> values = {};
    Tick tick = none;
};

// Builds the control table once, on the first call. Rows run in ascending id order, and together
// with idsWithoutControl they name each id from 0 to 182 exactly once.
inline const std::vector<Control>& controls()
{
    // Some rows, Fine 79 and MotionSeqCurrentStep 153, have no slot in pages(), so a lookup from
    // slots never reaches them.
    static const std::vector<Control> table {
        { 0, "Volume", "VOLUME", knob },
        { 1, "Peak", "PEAK", peakMeter },
        { 2, "PolyMode", "POLY", onOff },
        { 3, "PitchBend", "PITCH BEND", knob },
        { 4, "Glide", "GLIDE", knob },
        { 5, "Retrigger", "RETRIGGER", onOff },
        { 6, "VibratoSpeed", "VIB. SPEED", knob },
        { 7, "VibratoAmount", "VIB. AMOUNT", knob },
        { 8, "VelocityFiltersLevel", "FILTER", knob },
        { 9, "VelocityModEnvLevel", "EG", knob },
        { 10, "ModWheelDestination1", "MOD. WHEEL", dropDown, {}, {}, right },
        { 11, "ModWheelAmount1", "AMOUNT", knob, {}, {}, left },
        { 12, "ModWheelDestination2", "MOD. WHEEL", dropDown, {}, {}, right },
        { 13, "ModWheelAmount2", "AMOUNT", knob, {}, {}, left },
        { 14, "PressureDestination1", "PRESSURE", dropDown, {}, {}, right },
        { 15, "PressureAmount1", "AMOUNT", knob, {}, {}, left },
        { 16, "PressureDestination2", "PRESSURE", dropDown, {}, {}, right },
        { 17, "PressureAmount2", "AMOUNT", knob, {}, {}, left },
        { 18, "SlideDestination1", "SLIDE", dropDown, {}, {}, right },
        { 19, "SlideAmount1", "AMOUNT", knob, {}, {}, left },
        { 20, "SlideDestination2", "SLIDE", dropDown, {}, {}, right },
        { 21, "SlideAmount2", "AMOUNT", knob, {}, {}, left },
        { 22, "ArpeggiatorState", "STATE", onOff },
        { 23, "ArpeggiatorSyncMode", "MODE", radio, {}, { "Free", "Sync", "Beat" } },
        { 24, "ArpeggiatorSyncRate", "RATE", knob },
        { 25, "ArpeggiatorFreeRate", "RATE", knob },
        { 26, "ArpeggiatorPlayMode", "MODE", radio, {}, { "Normal", "Up", "Down", "Up & Down", "Random" } },
        { 27, "ArpeggiatorOctaveRange", "OCTAVE", knob },
        { 28, "ArpeggiatorGate", "GATE", knob },
        { 29, "ArpeggiatorRepeat", "REPEAT", knob },
        { 30, "Operator1Mode", "FIXED", onOff },
        { 31, "Operator1Coarse", "COARSE", knob },
        { 32, "Operator1Fine", "FINE", knob },
        { 33, "Operator1FixedFrequency", "FREQUENCY", knob },
        { 34, "Operator1Multiplier", "MULTIPLIER", knob },
        { 35, "Operator1Velocity", "VELOCITY", knob },
        { 36, "Operator1Volume", "VOLUME", slider },
        { 37, "Operator1AmpAttack", "", envelope, { 38, 39, 40 } },
        { 41, "Operator2Mode", "FIXED", onOff },
        { 42, "Operator2Coarse", "COARSE", knob },
        { 43, "Operator2Fine", "FINE", knob },
        { 44, "Operator2FixedFrequency", "FREQUENCY", knob },
        { 45, "Operator2Multiplier", "MULTIPLIER", knob },
        { 46, "Operator2Velocity", "VELOCITY", knob },
        { 47, "Operator2Volume", "VOLUME", slider },
        { 48, "Operator2AmpAttack", "", envelope, { 49, 50, 51 } },
        { 52, "Operator3Mode", "FIXED", onOff },
        { 53, "Operator3Coarse", "COARSE", knob },
        { 54, "Operator3Fine", "FINE", knob },
        { 55, "Operator3FixedFrequency", "FREQUENCY", knob },
        { 56, "Operator3Multiplier", "MULTIPLIER", knob },
        { 57, "Operator3Velocity", "VELOCITY", knob },
        { 58, "Operator3Volume", "VOLUME", slider },
        { 59, "Operator3AmpAttack", "", envelope, { 60, 61, 62 } },
        { 63, "Operator4Mode", "FIXED", onOff },
        { 64, "Operator4Coarse", "COARSE", knob },
        { 65, "Operator4Fine", "FINE", knob },
        { 66, "Operator4FixedFrequency", "FREQUENCY", knob },
        { 67, "Operator4Multiplier", "MULTIPLIER", knob },
        { 68, "Operator4Velocity", "VELOCITY", knob },
        { 69, "Operator4Volume", "VOLUME", slider },
        { 70, "Operator4AmpAttack", "", envelope, { 71, 72, 73 } },
        { 74, "Feedback", "FEEDBACK", knob },
        { 75, "Algorithm", "ALGORITHM", dropDown, {}, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" } },
        { 76, "TimeRatio", "TIME", knob },
        { 77, "Octave", "OCTAVE", knob },
        { 78, "Tune", "TUNE", knob },
        { 79, "Fine", "FINE", knob },
        { 80, "WaveshaperState", "STATE", onOff },
        { 81, "Drive", "DRIVE", knob },
        { 82, "WaveshaperBlend", "BLEND", knob },
        { 83, "WaveshaperAlgorithm", "ALGORITHM", dropDown, {},
          { "Hard Clip", "Soft Clip", "Hyperbolic Tangent", "Exponential", "Sinoid Fold", "Polynomial Order 2",
            "Polynomial Order 3", "Polynomial Order 4", "Polynomial Order 5" } },
        { 84, "WaveshaperView", "", waveshaperView, { 88, 86 } },
        { 85, "WaveshaperStrength", "STRENGTH", knob },
        { 86, "WaveshaperDepth", "DEPTH", knob },
        { 87, "WaveshaperPeriod", "PERIOD", knob },
        { 88, "WaveshaperOffset", "OFFSET", knob },
        { 89, "FilterState", "STATE", onOff },
        { 90, "FilterType", "TYPE", radio, {}, { "lowpass", "hipass", "bandpass", "notch" } },
        { 91, "FilterCutoff", "FILTER", filterPad, { 92 } },
        { 93, "FilterEnvelope", "ENVELOPE", knob },
        { 94, "FilterKeyboard", "KEYBOARD", knob },
        { 95, "DoubleFilter", "x2", onOff, {}, { "x2", "x2" } },
        { 96, "FilterAttack", "", envelope, { 97, 98, 99 } },
        { 100, "Lfo1SyncMode", "MODE", radio, {}, { "Free", "Beat", "Trig" } },
        { 101, "Lfo1SyncRate", "RATE", knob },
        { 102, "Lfo1SyncOffset", "OFFSET", knob },
        { 103, "Lfo1FreeRate", "RATE", knob },
        { 104, "Lfo1Waveform", "SHAPE", radio, {}, { "sin", "tri", "saw", "isaw", "sqr", "rand" } },
        { 105, "Lfo1Meter", "METER", peakMeter },
        { 106, "Lfo1Destination1", "DESTINATION", dropDown, {}, {}, right },
        { 107, "Lfo1Amount1", "AMOUNT", knob, {}, {}, left },
        { 108, "Lfo1Destination2", "DESTINATION", dropDown, {}, {}, right },
        { 109, "Lfo1Amount2", "AMOUNT", knob, {}, {}, left },
        { 110, "Lfo2SyncMode", "MODE", radio, {}, { "Free", "Beat", "Trig" } },
        { 111, "Lfo2SyncRate", "RATE", knob },
        { 112, "Lfo2SyncOffset", "OFFSET", knob },
        { 113, "Lfo2FreeRate", "RATE", knob },
        { 114, "Lfo2Waveform", "SHAPE", radio, {}, { "sin", "tri", "saw", "isaw", "sqr", "rand" } },
        { 115, "Lfo2Meter", "METER", peakMeter },
        { 116, "Lfo2Destination1", "DESTINATION", dropDown, {}, {}, right },
        { 117, "Lfo2Amount1", "AMOUNT", knob, {}, {}, left },
        { 118, "Lfo2Destination2", "DESTINATION", dropDown, {}, {}, right },
        { 119, "Lfo2Amount2", "AMOUNT", knob, {}, {}, left },
        { 120, "EnvelopeAttack", "", envelope, { 121, 122, 123 } },
        { 124, "EnvelopeDestination1", "DESTINATION", dropDown, {}, {}, right },
        { 125, "EnvelopeAmount1", "AMOUNT", knob, {}, {}, left },
        { 126, "EnvelopeDestination2", "DESTINATION", dropDown, {}, {}, right },
        { 127, "EnvelopeAmount2", "AMOUNT", knob, {}, {}, left },
        { 128, "MotionSeqState", "STATE", onOff },
        { 129, "MotionSeqMode", "MODE", radio, {}, { "Trig", "Beat" } },
        { 130, "MotionSeqLength", "LENGTH", knob },
        { 131, "MotionSeqArpReset", "ARP RESET", onOff },
        { 132, "MotionSeqDispatch", "DISPATCH", radio, {}, { "Global", "Notes" } },
        { 133, "MotionSeqGridSnap", "SNAP", onOff },
        { 134, "MotionSeqStepsPerBeat", "STEPS", knob },
        { 135, "MotionSeqTrigForSteps", "STEPS", knob },
        { 136, "MotionSeqRandomness", "RANDOMNESS", knob },
        { 137, "MotionSeqStep01", "Sequencer", curveSequencer,
          { 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152 } },
        { 153, "MotionSeqCurrentStep", "PEAK", peakMeter },
        { 154, "MotionSeqDestination1", "DESTINATION 1", dropDown, {}, {}, right },
        { 155, "MotionSeqAmount1", "AMOUNT 1", knob, {}, {}, left },
        { 156, "MotionSeqDestination2", "DESTINATION 2", dropDown, {}, {}, right },
        { 157, "MotionSeqAmount2", "AMOUNT 1", knob, {}, {}, left },
        { 158, "ChorusState", "STATE", onOff },
        { 159, "ChorusTime", "TIME", knob },
        { 160, "ChorusRate", "RATE", knob },
        { 161, "ChorusFeedback", "FEEDBACK", knob },
        { 162, "ChorusDepth", "DEPTH", knob },
        { 163, "ChorusMix", "MIX", knob },
        { 164, "TremoloState", "STATE", onOff },
        { 165, "TremoloRate", "RATE", knob },
        { 166, "TremoloAmount", "AMOUNT", knob },
        { 167, "DelayState", "STATE", onOff },
        { 168, "DelayPingPong", "PING PONG", onOff },
        { 169, "DelaySyncMode", "MODE", radio, {}, { "Free", "Sync" } },
        { 170, "DelayLowPass", "LOW PASS", knob },
        { 171, "DelayHighPass", "HIGH PASS", knob },
        { 172, "DelayStereo", "STEREO", knob },
        { 173, "DelayFreeTime", "TIME", knob },
        { 174, "DelaySyncTime", "TIME", knob },
        { 175, "DelayFeedback", "FEEDBACK", knob },
        { 176, "DelayMix", "MIX", knob },
        { 177, "ReverbState", "STATE", onOff },
        { 178, "ReverbPreDelay", "PRE DELAY", knob },
        { 179, "ReverbLowCut", "LOW CUT", knob },
        { 180, "ReverbLength", "LENGTH", knob },
        { 181, "ReverbColor", "COLOR", knob },
        { 182, "ReverbMix", "MIX", knob },
    };
    return table;
}

// The ids edited inside another parameter's control, which have no control of their own.
inline const std::vector<int> idsWithoutControl { 38,  39,  40,  49,  50,  51,  60,  61,  62,  71,  72,  73,
                                                  92,  97,  98,  99,  121, 122, 123, 138, 139, 140, 141, 142,
                                                  143, 144, 145, 146, 147, 148, 149, 150, 151, 152 };

// A condition: the parameter holds one of values, or, with none, is on.
struct Condition
{
    int id;
    // Lists the accepted values. The rule for Lfo1SyncOffset 102 accepts Lfo1SyncMode 100 only at
    // value 1, and Retrigger 5 depends on PolyMode 2 holding 0.
    std::vector<int> values;
};

// Ties one or more conditions to the ids they govern. The last two rules use two conditions:
// DelayStereo 172 depends on both DelayState 167 and DelayPingPong 168.
struct EnableRule
{
    std::vector<Condition> conditions;
    // Ids whose controls the rule enables. No id appears in the governed lists of two rules.
    std::vector<int> governed;
};

// A rule may govern an id that another rule tests. MotionSeqMode 129 is governed by MotionSeqState
// 128 and is itself tested in the rule for 131 and 132.
inline const std::vector<EnableRule> enableRules {
    { { { 2, { 0 } } }, { 5 } },
    { { { 22, {} } }, { 26, 23, 25, 24, 27, 28, 29 } },
    { { { 100, { 1 } } }, { 102 } },
    { { { 110, { 1 } } }, { 112 } },
    { { { 80, {} } }, { 81, 82, 83, 84, 88, 86, 87, 85 } },
    { { { 89, {} } }, { 94, 93, 91, 90, 95 } },
    { { { 128, {} } }, { 129, 134, 135, 133, 137, 130, 136, 154, 156, 155, 157 } },
    { { { 158, {} } }, { 159, 160, 162, 161, 163 } },
    { { { 164, {} } }, { 165, 166 } },
    { { { 167, {} } }, { 168, 169, 170, 171, 173, 174, 175, 176 } },
    { { { 177, {} } }, { 179, 178, 180, 181, 182 } },
    { { { 128, {} }, { 129, { 0 } } }, { 131, 132 } },
    { { { 167, {} }, { 168, {} } }, { 172 } },
};

// Names a switch and the ids that take the shared slots for each of its settings. Each list covers
// the slots that hold a main parameter and its alternative, in slot order.
struct SwapRule
{
    // The switch parameter; every switch here is a radio or an on/off Mode control.
    int switchId;
    // One list per choice, matching the switch's choice count: three for ArpeggiatorSyncMode and
    // both LFO modes, two for the on/off Mode switches, MotionSeqMode and DelaySyncMode. Read
    // against the values, the names line up: Free gives DelayFreeTime 173 and Sync gives
    // DelaySyncTime 174.
    std::vector<std::vector<int>> lists;
};

// The operator Mode rows exchange two slots at once: list 0 holds Coarse and Fine, and list 1
// holds FixedFrequency and Multiplier at the same positions.
inline const std::vector<SwapRule> swapRules {
    { 23, { { 25 }, { 24 }, { 24 } } },       { 30, { { 31, 32 }, { 33, 34 } } }, { 41, { { 42, 43 }, { 44, 45 } } },
    { 52, { { 53, 54 }, { 55, 56 } } },       { 63, { { 64, 65 }, { 66, 67 } } }, { 100, { { 103 }, { 101 }, { 103 } } },
    { 110, { { 113 }, { 111 }, { 113 } } }, { 129, { { 135 }, { 134 } } },       { 169, { { 173 }, { 174 } } },
};

// Where a section of that size puts a slot's control (and its alternatives'): inside the margins,
// below the title row, in the section's row and column units.
inline juce::Rectangle<int> slotBounds(const Section& section, size_t column, size_t slot, int width, int height)
{
    // The side inset comes from getVerticalMargin and the top inset from getHorizontalMargin, each
    // cut to whole pixels before use.
    const float side = (float) (int) CommonLookAndFeel::getVerticalMargin();
    const float top = (float) (int) CommonLookAndFeel::getHorizontalMargin();
    // Clamped at zero, so a section smaller than its margins gives empty space instead of negative
    // units.
    const float innerWidth = std::max((float) width - 2 * side, 0.0f);
    const float innerHeight = std::max((float) height - 2 * top, 0.0f);
    // A title row of 1.1 title-font heights is reserved above the slots, even for sections with an
    // empty title.
    const float title = 1.1f * CommonLookAndFeel::getTitleFont().getHeight();
    float totalWidth = 0;
    float rows = 0;
    // The row count is the tallest column's sum of top plus height, so shorter columns leave space
    // at the bottom; FM gets 3 rows from Algorithm, Feedback and Octave.
    for (const Column& c : section.columns)
    {
        totalWidth += c.width;
        float columnRows = 0;
        for (const Slot& s : c.slots)
            columnRows += s.top + s.height;
        rows = std::max(rows, columnRows);
    }
    // Preconditions: the section has a column with a nonzero row total and a nonzero width sum,
    // and column and slot index existing entries, since no index is checked.
    const float rowUnit = std::max(innerHeight - title, 0.0f) / rows;
    const float columnUnit = innerWidth / totalWidth;
    // x and y count the units before the slot: the widths of earlier columns, then top plus height
    // of earlier slots in the same column.
    float x = 0;
    for (size_t c = 0; c < column; ++c)
        x += section.columns[c].width;
    float y = 0;
    for (size_t s = 0; s < slot; ++s)
        y += section.columns[column].slots[s].top + section.columns[column].slots[s].height;
    const Slot& s = section.columns[column].slots[slot];
    // Only the slot's own top is added here; slots in other columns do not move it, so spans that
    // reach sideways rely on the top values in the tables to avoid overlap.
    y += s.top;
    // Example: with an inner width of 200 and an inner height minus title of 90, FM gets
    // columnUnit 100 and rowUnit 30. Tune, column 1 slot 1, sits 2 rows down, giving x 100 plus
    // side, y title plus 60 plus top, and a size of 101 by 31. The int casts truncate, and the
    // added 1 widens and heightens each box by a pixel.
    return { (int) (x * columnUnit + side), (int) (title + y * rowUnit + top),
             (int) (section.columns[column].width * s.span * columnUnit + 1), (int) (s.height * rowUnit + 1) };
}
} // namespace SpraxTables
