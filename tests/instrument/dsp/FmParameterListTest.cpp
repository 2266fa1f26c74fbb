/*
 * Checks the instrument's parameter catalogue against a table written out by hand, one row per id,
 * covering name, host position, range, default, unit, flags, feedback count and list length. The
 * first test walks that table and looks each row up by name. It then checks display-only rows
 * against the UI type and host rows against the id lookup and their place in the DSP order. The
 * other tests check the two ends of that order, the selectors' shared destination groups, that
 * every destination name reaches a DSP parameter, the unrandomizable and favourite ids, and that
 * selector groups outlive a catalogue instance. The last test checks that walking blocks after the
 * first buffer checkout allocates nothing.
 */
#include "instrument/dsp/FmParameterList.h"

#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/Parameters/SyncRateParameter.h"
#include "instrument/dsp/ModulationDestinations.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// One row per id, in the order the catalogue adds them. Pos is the host parameter index, -1 for
// the display-only entries (whose only property is their feedback count). Entry is what a list
// parameter's default selects: a listed value, a rate or a destination name.
struct CatalogueRow
{
    // Non-negative values run from 0 to 177 without gaps, which is why the catalogue must hold
    // exactly 178 DSP parameters; the five -1 rows make up the rest of the 183 ids.
    int pos;
    // Ids are not in table order (PolyMode is 2 but follows Retrigger at 5); across all rows they
    // must be exactly 0 to 182, each once.
    int32_t id;
    // Key for getParameter, and also the SCOPED_TRACE label, so a failing check names its row.
    const char* name;
    // Compared with exact float equality, so these must copy the catalogue's literals;
    // display-only rows leave them at zero, and they are never read for those rows.
    float minimum, maximum, defaultValue;
    // Compared only for host rows, like the range.
    ParameterUnit unit;
    // The whole mask is compared, so a selector must carry NotSmoothed and DestinationSelector and
    // no other flag.
    int32_t flags;
    // Checked for every row, display-only ones included, since the feedback count is the only
    // property those rows have.
    int32_t feedback;
    // Expected valueList size, with 0 meaning no list. Selectors have 0 here because their names
    // come from valueNames, which the selector test checks.
    size_t listLength;
    // For a plain numeric list this text goes through std::stof, so it must be a number such as
    // "1" or "4".
    const char* entry;
};

// The test asserts this array's size as well, so a row missing here or an extra row fails at once.
// Example: Operator1Coarse spans 0 to 48 with a 49-entry list, and its default 1 selects the
// listed value 1.
const CatalogueRow catalogue[] = {
    { 0, 0, "Volume", -60.0f, 12.0f, 0.0f, UnitDecibels, 0, 0, 0, nullptr },
    { -1, 1, "Peak", 0, 0, 0, UnitPlain, 0, 2, 0, nullptr },
    { 1, 3, "PitchBend", 1.0f, 12.0f, 2.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 2, 4, "Glide", 0.0f, 4000.0f, 0.0f, UnitMilliseconds, 0, 0, 0, nullptr },
    { 3, 5, "Retrigger", 0.0f, 1.0f, 1.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 4, 2, "PolyMode", 0.0f, 1.0f, 1.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 5, 6, "VibratoSpeed", 0.25f, 20.0f, 8.0f, UnitRate, 0, 0, 0, nullptr },
    { 6, 7, "VibratoAmount", 0.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 7, 8, "VelocityFiltersLevel", 0.0f, 100.0f, 20.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 8, 9, "VelocityModEnvLevel", 0.0f, 100.0f, 0.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 9, 11, "ModWheelAmount1", -100.0f, 100.0f, 100.0f, UnitPercent, 0, 0, 0, nullptr },
    { 10, 10, "ModWheelDestination1", 0.0f, 45.0f, 2.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "VibratoAmount" },
    { 11, 13, "ModWheelAmount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 12, 12, "ModWheelDestination2", 0.0f, 45.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 13, 15, "PressureAmount1", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 14, 14, "PressureDestination1", 0.0f, 45.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 15, 17, "PressureAmount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 16, 16, "PressureDestination2", 0.0f, 45.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 17, 19, "SlideAmount1", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 18, 18, "SlideDestination1", 0.0f, 45.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 19, 21, "SlideAmount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 20, 20, "SlideDestination2", 0.0f, 45.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 21, 22, "ArpeggiatorState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 22, 26, "ArpeggiatorPlayMode", 0.0f, 4.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 23, 23, "ArpeggiatorSyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 24, 25, "ArpeggiatorFreeRate", 20.0f, 4000.0f, 250.0f, UnitMilliseconds, 0, 0, 0, nullptr },
    { 25, 24, "ArpeggiatorSyncRate", 0.0f, 15.0f, 3.0f, UnitInteger, 0, 0, 16, "1/16" },
    { 26, 27, "ArpeggiatorOctaveRange", 0.0f, 5.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 27, 28, "ArpeggiatorGate", 0.0f, 100.0f, 50.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 28, 29, "ArpeggiatorRepeat", 1.0f, 8.0f, 1.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 29, 37, "Operator1AmpAttack", 2.0f, 16000.0f, 4.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 30, 38, "Operator1AmpDecay", 2.0f, 16000.0f, 100.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 31, 39, "Operator1AmpSustain", 0.0f, 1.0f, 0.85f, UnitPlain, 0, 0, 0, nullptr },
    { 32, 40, "Operator1AmpRelease", 2.0f, 16000.0f, 500.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 33, 30, "Operator1Mode", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 34, 31, "Operator1Coarse", 0.0f, 48.0f, 1.0f, UnitInteger, 0, 1, 49, "1" },
    { 35, 32, "Operator1Fine", -0.5f, 0.5f, 0.0f, UnitPlain, 0, 1, 0, nullptr },
    { 36, 33, "Operator1FixedFrequency", 10.0f, 2000.0f, 1000.0f, UnitPlain, 0, 1, 0, nullptr },
    { 37, 34, "Operator1Multiplier", 0.0f, 4.0f, 3.0f, UnitInteger, 0, 1, 5, "1" },
    { 38, 35, "Operator1Velocity", 0.0f, 100.0f, 0.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 39, 36, "Operator1Volume", -90.0f, 0.0f, 0.0f, UnitDecibels, 0, 1, 0, nullptr },
    { 40, 48, "Operator2AmpAttack", 2.0f, 16000.0f, 4.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 41, 49, "Operator2AmpDecay", 2.0f, 16000.0f, 100.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 42, 50, "Operator2AmpSustain", 0.0f, 1.0f, 0.85f, UnitPlain, 0, 0, 0, nullptr },
    { 43, 51, "Operator2AmpRelease", 2.0f, 16000.0f, 500.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 44, 41, "Operator2Mode", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 45, 42, "Operator2Coarse", 0.0f, 48.0f, 1.0f, UnitInteger, 0, 1, 49, "1" },
    { 46, 43, "Operator2Fine", -0.5f, 0.5f, 0.0f, UnitPlain, 0, 1, 0, nullptr },
    { 47, 44, "Operator2FixedFrequency", 10.0f, 2000.0f, 1000.0f, UnitPlain, 0, 1, 0, nullptr },
    { 48, 45, "Operator2Multiplier", 0.0f, 4.0f, 3.0f, UnitInteger, 0, 1, 5, "1" },
    { 49, 46, "Operator2Velocity", 0.0f, 100.0f, 0.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 50, 47, "Operator2Volume", -90.0f, 0.0f, -12.0f, UnitDecibels, 0, 1, 0, nullptr },
    { 51, 59, "Operator3AmpAttack", 2.0f, 16000.0f, 4.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 52, 60, "Operator3AmpDecay", 2.0f, 16000.0f, 100.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 53, 61, "Operator3AmpSustain", 0.0f, 1.0f, 0.85f, UnitPlain, 0, 0, 0, nullptr },
    { 54, 62, "Operator3AmpRelease", 2.0f, 16000.0f, 500.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 55, 52, "Operator3Mode", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 56, 53, "Operator3Coarse", 0.0f, 48.0f, 1.0f, UnitInteger, 0, 1, 49, "1" },
    { 57, 54, "Operator3Fine", -0.5f, 0.5f, 0.0f, UnitPlain, 0, 1, 0, nullptr },
    { 58, 55, "Operator3FixedFrequency", 10.0f, 2000.0f, 1000.0f, UnitPlain, 0, 1, 0, nullptr },
    { 59, 56, "Operator3Multiplier", 0.0f, 4.0f, 3.0f, UnitInteger, 0, 1, 5, "1" },
    { 60, 57, "Operator3Velocity", 0.0f, 100.0f, 0.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 61, 58, "Operator3Volume", -90.0f, 0.0f, -36.0f, UnitDecibels, 0, 1, 0, nullptr },
    { 62, 70, "Operator4AmpAttack", 2.0f, 16000.0f, 4.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 63, 71, "Operator4AmpDecay", 2.0f, 16000.0f, 100.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 64, 72, "Operator4AmpSustain", 0.0f, 1.0f, 0.85f, UnitPlain, 0, 0, 0, nullptr },
    { 65, 73, "Operator4AmpRelease", 2.0f, 16000.0f, 500.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 66, 63, "Operator4Mode", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 67, 64, "Operator4Coarse", 0.0f, 48.0f, 1.0f, UnitInteger, 0, 1, 49, "1" },
    { 68, 65, "Operator4Fine", -0.5f, 0.5f, 0.0f, UnitPlain, 0, 1, 0, nullptr },
    { 69, 66, "Operator4FixedFrequency", 10.0f, 2000.0f, 1000.0f, UnitPlain, 0, 1, 0, nullptr },
    { 70, 67, "Operator4Multiplier", 0.0f, 4.0f, 3.0f, UnitInteger, 0, 1, 5, "1" },
    { 71, 68, "Operator4Velocity", 0.0f, 100.0f, 0.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 72, 69, "Operator4Volume", -90.0f, 0.0f, -90.0f, UnitDecibels, 0, 1, 0, nullptr },
    { 73, 74, "Feedback", 0.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 74, 75, "Algorithm", 0.0f, 10.0f, 0.0f, UnitInteger, 0, 1, 0, nullptr },
    { 75, 76, "TimeRatio", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 76, 77, "Octave", -2.0f, 2.0f, 0.0f, UnitInteger, 0, 0, 0, nullptr },
    { 77, 78, "Tune", -12.0f, 12.0f, 0.0f, UnitInteger, 0, 0, 0, nullptr },
    { 78, 79, "Fine", -0.5f, 0.5f, 0.0f, UnitPlain, 0, 0, 0, nullptr },
    { 79, 80, "WaveshaperState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 80, 81, "Drive", -12.0f, 60.0f, 0.0f, UnitDecibels, 0, 1, 0, nullptr },
    { 81, 82, "WaveshaperBlend", 0.0f, 100.0f, 100.0f, UnitPercent, 0, 1, 0, nullptr },
    { 82, 83, "WaveshaperAlgorithm", 0.0f, 8.0f, 2.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { -1, 84, "WaveshaperView", 0, 0, 0, UnitPlain, 0, 0, 0, nullptr },
    { 83, 85, "WaveshaperStrength", 0.0f, 1.0f, 0.2f, UnitPlain, 0, 1, 0, nullptr },
    { 84, 86, "WaveshaperDepth", 0.0f, 1.0f, 0.0f, UnitPlain, 0, 1, 0, nullptr },
    { 85, 87, "WaveshaperPeriod", 0.0f, 1.0f, 0.1f, UnitPlain, 0, 1, 0, nullptr },
    { 86, 88, "WaveshaperOffset", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 87, 89, "FilterState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 88, 90, "FilterType", 0.0f, 3.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 89, 91, "FilterCutoff", 20.0f, 20000.0f, 6000.0f, UnitFrequency, RawFeedback, 1, 0, nullptr },
    { 90, 92, "FilterResonance", -24.0f, 24.0f, -6.0f, UnitDecibels, RawFeedback, 1, 0, nullptr },
    { 91, 93, "FilterEnvelope", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 92, 94, "FilterKeyboard", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 93, 95, "DoubleFilter", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 94, 96, "FilterAttack", 2.0f, 16000.0f, 4.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 95, 97, "FilterDecay", 2.0f, 16000.0f, 100.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 96, 98, "FilterSustain", 0.0f, 1.0f, 0.85f, UnitPlain, 0, 0, 0, nullptr },
    { 97, 99, "FilterRelease", 2.0f, 16000.0f, 500.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 98, 100, "Lfo1SyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 99, 101, "Lfo1SyncRate", 0.0f, 14.0f, 3.0f, UnitInteger, 0, 1, 15, "1/2" },
    { 100, 102, "Lfo1SyncOffset", 0.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 101, 103, "Lfo1FreeRate", 0.0625f, 40.0f, 1.0f, UnitRate, 0, 1, 0, nullptr },
    { 102, 104, "Lfo1Waveform", 0.0f, 5.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { -1, 105, "Lfo1Meter", 0, 0, 0, UnitPlain, 0, 1, 0, nullptr },
    { 103, 107, "Lfo1Amount1", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 104, 106, "Lfo1Destination1", 0.0f, 37.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 105, 109, "Lfo1Amount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 106, 108, "Lfo1Destination2", 0.0f, 37.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 107, 110, "Lfo2SyncMode", 0.0f, 2.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 108, 111, "Lfo2SyncRate", 0.0f, 14.0f, 3.0f, UnitInteger, 0, 1, 15, "1/2" },
    { 109, 112, "Lfo2SyncOffset", 0.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 110, 113, "Lfo2FreeRate", 0.0625f, 40.0f, 1.0f, UnitRate, 0, 1, 0, nullptr },
    { 111, 114, "Lfo2Waveform", 0.0f, 5.0f, 0.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { -1, 115, "Lfo2Meter", 0, 0, 0, UnitPlain, 0, 1, 0, nullptr },
    { 112, 117, "Lfo2Amount1", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 113, 116, "Lfo2Destination1", 0.0f, 34.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 114, 119, "Lfo2Amount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 115, 118, "Lfo2Destination2", 0.0f, 34.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 116, 120, "EnvelopeAttack", 2.0f, 16000.0f, 4.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 117, 121, "EnvelopeDecay", 2.0f, 16000.0f, 100.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 118, 122, "EnvelopeSustain", 0.0f, 1.0f, 0.85f, UnitPlain, 0, 0, 0, nullptr },
    { 119, 123, "EnvelopeRelease", 2.0f, 16000.0f, 500.0f, UnitMilliseconds, AlwaysShowFeedback, 1, 0, nullptr },
    { 120, 125, "EnvelopeAmount1", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 121, 124, "EnvelopeDestination1", 0.0f, 40.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 122, 127, "EnvelopeAmount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 1, 0, nullptr },
    { 123, 126, "EnvelopeDestination2", 0.0f, 40.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 124, 128, "MotionSeqState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 125, 129, "MotionSeqMode", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 126, 130, "MotionSeqLength", 1.0f, 16.0f, 16.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 127, 131, "MotionSeqArpReset", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 128, 132, "MotionSeqDispatch", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 129, 133, "MotionSeqGridSnap", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 130, 136, "MotionSeqRandomness", 0.0f, 100.0f, 0.0f, UnitPercent, NotSmoothed, 0, 0, nullptr },
    { 131, 134, "MotionSeqStepsPerBeat", 0.0f, 4.0f, 2.0f, UnitInteger, 0, 0, 5, "4" },
    { 132, 135, "MotionSeqTrigForSteps", 1.0f, 16.0f, 1.0f, UnitInteger, NotSmoothed, 0, 0, nullptr },
    { 133, 137, "MotionSeqStep01", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 134, 138, "MotionSeqStep02", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 135, 139, "MotionSeqStep03", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 136, 140, "MotionSeqStep04", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 137, 141, "MotionSeqStep05", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 138, 142, "MotionSeqStep06", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 139, 143, "MotionSeqStep07", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 140, 144, "MotionSeqStep08", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 141, 145, "MotionSeqStep09", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 142, 146, "MotionSeqStep10", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 143, 147, "MotionSeqStep11", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 144, 148, "MotionSeqStep12", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 145, 149, "MotionSeqStep13", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 146, 150, "MotionSeqStep14", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 147, 151, "MotionSeqStep15", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 148, 152, "MotionSeqStep16", 0.0f, 1.0f, 0.5f, UnitPlain, NotSmoothed, 0, 0, nullptr },
    { 149, 155, "MotionSeqAmount1", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 150, 154, "MotionSeqDestination1", 0.0f, 43.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { 151, 157, "MotionSeqAmount2", -100.0f, 100.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 152, 156, "MotionSeqDestination2", 0.0f, 43.0f, 0.0f, UnitInteger, NotSmoothed | DestinationSelector, 0, 0, "None" },
    { -1, 153, "MotionSeqCurrentStep", 0, 0, 0, UnitPlain, 0, 1, 0, nullptr },
    { 153, 158, "ChorusState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 154, 159, "ChorusTime", 1.0f, 30.0f, 15.0f, UnitMilliseconds, 0, 0, 0, nullptr },
    { 155, 161, "ChorusFeedback", 0.0f, 98.0f, 0.0f, UnitPercent, 0, 0, 0, nullptr },
    { 156, 160, "ChorusRate", 0.025f, 10.0f, 1.0f, UnitRate, ShowHertz, 0, 0, nullptr },
    { 157, 162, "ChorusDepth", 0.0f, 100.0f, 30.0f, UnitPercent, 0, 0, 0, nullptr },
    { 158, 163, "ChorusMix", 0.0f, 100.0f, 50.0f, UnitPercent, 0, 0, 0, nullptr },
    { 159, 164, "TremoloState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 160, 165, "TremoloRate", 1.0f, 20.0f, 4.0f, UnitRate, 0, 0, 0, nullptr },
    { 161, 166, "TremoloAmount", 0.0f, 100.0f, 50.0f, UnitPercent, 0, 0, 0, nullptr },
    { 162, 167, "DelayState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 163, 168, "DelayPingPong", 0.0f, 1.0f, 1.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 164, 169, "DelaySyncMode", 0.0f, 1.0f, 1.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 165, 173, "DelayFreeTime", 10.0f, 2000.0f, 250.0f, UnitMilliseconds, 0, 0, 0, nullptr },
    { 166, 174, "DelaySyncTime", 0.0f, 12.0f, 6.0f, UnitInteger, 0, 0, 13, "3/16" },
    { 167, 175, "DelayFeedback", 0.0f, 100.0f, 20.0f, UnitPercent, 0, 0, 0, nullptr },
    { 168, 176, "DelayMix", 0.0f, 100.0f, 50.0f, UnitPercent, 0, 0, 0, nullptr },
    { 169, 170, "DelayLowPass", 20.0f, 20000.0f, 10000.0f, UnitFrequency, LinearFrequency, 0, 0, nullptr },
    { 170, 171, "DelayHighPass", 20.0f, 20000.0f, 200.0f, UnitFrequency, LinearFrequency, 0, 0, nullptr },
    { 171, 172, "DelayStereo", -100.0f, 100.0f, 100.0f, UnitPercent, 0, 0, 0, nullptr },
    { 172, 177, "ReverbState", 0.0f, 1.0f, 0.0f, UnitOnOff, NotSmoothed, 0, 0, nullptr },
    { 173, 178, "ReverbPreDelay", 10.0f, 200.0f, 10.0f, UnitMilliseconds, 0, 0, 0, nullptr },
    { 174, 179, "ReverbLowCut", 20.0f, 4000.0f, 200.0f, UnitFrequency, LinearFrequency, 0, 0, nullptr },
    { 175, 180, "ReverbLength", 0.2f, 16.0f, 2.3f, UnitSeconds, 0, 0, 0, nullptr },
    { 176, 181, "ReverbColor", 800.0f, 18000.0f, 3000.0f, UnitFrequency, LinearFrequency, 0, 0, nullptr },
    { 177, 182, "ReverbMix", 0.0f, 100.0f, 50.0f, UnitPercent, 0, 0, 0, nullptr },
};
} // namespace

// Every row must resolve by name. A display-only row must be a ParameterUI unknown to
// getDSPParameter; a host row must be the same object by id and sit at its pos in the DSP order.
TEST(FmParameterList, TheWholeCatalogue)
{
    FmParameterList list;
    // 183 ids but 178 DSP parameters: the difference is the five display-only entries.
    ASSERT_EQ(list.getIdCount(), 183u);
    ASSERT_EQ(list.getDSPParameters().size(), 178u);
    // Guards the table itself, so that a row dropped from it cannot pass unnoticed.
    ASSERT_EQ(std::size(catalogue), 183u);

    // Gathers every id so the checks after the loop can prove they are distinct and span 0 to 182.
    std::set<int32_t> ids;
    for (const CatalogueRow& row : catalogue)
    {
        // Attaches the row's name to every failure reported inside this iteration.
        SCOPED_TRACE(row.name);
        ids.insert(row.id);
        ParameterBase* entry = list.getParameter(row.name);
        // ASSERT ends the whole test on a missing name, because the lines below dereference entry.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->id, row.id);
        EXPECT_EQ(entry->feedbackValueCount, row.feedback);
        // A display-only row has no range, unit or flags to compare, so it is done after its type
        // and id checks.
        if (row.pos < 0)
        {
            // A non-null cast result shows that the entry is the UI kind rather than a DSP
            // Parameter.
            EXPECT_NE(dynamic_cast<ParameterUI*>(entry), nullptr);
            EXPECT_EQ(list.getDSPParameter(row.id), nullptr);
            continue;
        }

        // Looked up by id, then compared with the by-name result, so the two lookups cannot point
        // at different objects.
        Parameter* p = list.getDSPParameter(row.id);
        ASSERT_EQ(p, entry);
        // The cast to size_t is reached only after negative positions have been skipped above.
        EXPECT_EQ(list.getDSPParameters()[(size_t) row.pos], p);
        // Exact comparisons, as with every sustain default of 0.85f.
        EXPECT_EQ(p->minimum, row.minimum);
        EXPECT_EQ(p->maximum, row.maximum);
        EXPECT_EQ(p->defaultValue, row.defaultValue);
        EXPECT_EQ(p->unit, row.unit);
        EXPECT_EQ(p->flags, row.flags);
        // valueList must have the row's listLength entries; 0 means the parameter has none.
        EXPECT_EQ(p->valueList.size(), row.listLength);
        // These bounds hold even if the table and the catalogue agree on a wrong default.
        EXPECT_GE(p->defaultValue, p->minimum);
        EXPECT_LE(p->defaultValue, p->maximum);

        // Only list parameters carry an entry; the rest are finished here.
        if (row.entry == nullptr)
            continue;
        // Selectors and sync rates turn a value into text, so the default's text is compared.
        // Other lists hold numbers, and the default used as an index must select the listed value.
        // Example: ArpeggiatorSyncRate's default 3 prints "1/16", and Operator1Multiplier's
        // default 3 selects valueList[3] == 1.
        if (p->destinationGroup != nullptr || dynamic_cast<SyncRateParameter*>(p) != nullptr)
            EXPECT_EQ(p->stringFromValue(p->defaultValue), row.entry);
        else
            EXPECT_EQ(p->valueList.at((size_t) p->defaultValue), std::stof(row.entry));
    }
    // 183 distinct values whose smallest is 0 and largest is 182 leave no room for a gap or a
    // duplicate.
    EXPECT_EQ(ids.size(), 183u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 182);
}

// Display-only names must be absent from the host order, and that order must open and close in the
// catalogue's order of additions.
TEST(FmParameterList, DisplayOnlyEntriesStayOutOfTheDSPOrder)
{
    FmParameterList list;
    // Each display-only name is compared with the name of every DSP parameter.
    for (const char* name : { "Peak", "WaveshaperView", "Lfo1Meter", "Lfo2Meter", "MotionSeqCurrentStep" })
        for (const Parameter* p : list.getDSPParameters())
            EXPECT_NE(p->name, name);

    // Held by reference; the list lives for the whole test, so the reference stays valid.
    const std::vector<Parameter*>& order = list.getDSPParameters();
    const std::vector<std::string> first = { "Volume", "PitchBend", "Glide", "Retrigger", "PolyMode" };
    // Indexed from the end, so the check does not depend on the total. With 178 entries,
    // ReverbLowCut sits at 178 - 4 + 0 = 174, as in the table.
    const std::vector<std::string> last = { "ReverbLowCut", "ReverbLength", "ReverbColor", "ReverbMix" };
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(order[i]->name, first[i]);
    for (size_t i = 0; i < last.size(); ++i)
        EXPECT_EQ(order[order.size() - last.size() + i]->name, last[i]);
}

// Each selector must point at the single shared group for its modulator and list that group's
// names, in order, as its value names.
TEST(FmParameterList, SelectorsOfferTheirModulatorsSharedList)
{
    // 14 selectors in all: two each for mod wheel, pressure and slide, and two each for LFO 1, LFO
    // 2, the envelope and the motion sequencer.
    const struct { int32_t id; EModulator modulator; } selectors[] = {
        { 10, ModulatorPerformance }, { 12, ModulatorPerformance }, { 14, ModulatorPerformance },
        { 16, ModulatorPerformance }, { 18, ModulatorPerformance }, { 20, ModulatorPerformance },
        { 106, ModulatorLfo1 },       { 108, ModulatorLfo1 },       { 116, ModulatorLfo2 },
        { 118, ModulatorLfo2 },       { 124, ModulatorEnvelope },   { 126, ModulatorEnvelope },
        { 154, ModulatorMotionSeq },  { 156, ModulatorMotionSeq },
    };
    FmParameterList list;
    size_t selectorCount = 0;
    // Counting every parameter that has a destinationGroup catches a selector added to the
    // catalogue but missing from this table.
    for (const Parameter* p : list.getDSPParameters())
        selectorCount += p->destinationGroup != nullptr ? 1 : 0;
    EXPECT_EQ(selectorCount, std::size(selectors));

    for (const auto& s : selectors)
    {
        // Every id above is a host parameter according to the catalogue table, so the pointer is
        // used without a null check.
        const Parameter* p = list.getDSPParameter(s.id);
        SCOPED_TRACE(p->name);
        // The shared group for this selector's modulator, taken from ModulationDestinations.
        const ModulationDestinationGroup& group = ModulationDestinations::shared(s.modulator);
        // Compared as pointers: the selector must refer to the shared group itself, not to a copy
        // of it.
        EXPECT_EQ(p->destinationGroup, &group);
        // ASSERT, so that the loop below never indexes valueNames past its end.
        ASSERT_EQ(p->valueNames.size(), group.size());
        for (size_t i = 0; i < group.size(); ++i)
            EXPECT_EQ(p->valueNames[i], group[i].name);
        // Index 2 names VibratoAmount in every modulator's group, which is also why
        // ModWheelDestination1's default of 2 prints that name in the catalogue table.
        EXPECT_EQ(p->stringFromValue(2.0f), "VibratoAmount");
    }
}

// The kernel binds every entry of every selector's list to the DSP parameter of the same name.
TEST(FmParameterList, EveryDestinationNamesADSPParameter)
{
    // Each destination of each modulator must resolve by name to a host parameter, except three
    // names that must not resolve at all.
    FmParameterList list;
    // These names must be missing from the catalogue; if the catalogue gained one, getParameter
    // would return it and the check below would fail.
    const std::set<std::string> resolvedByTheVoice = { "None", "Pitch", "Pan" };
    // m is cast to EModulator, so modulators are taken to be numbered from 0 to modulatorCount -
    // 1.
    for (size_t m = 0; m < modulatorCount; ++m)
    {
        const ModulationDestinationGroup& group = ModulationDestinations::shared((EModulator) m);
        // Walks the group's destinations directly rather than through its indexing operator.
        for (const ModulationDestination& d : group.destinations)
        {
            // Attaches the destination name to every failure in this iteration.
            SCOPED_TRACE(d.name);
            // Resolved by name only; the by-id check below then excludes display-only entries.
            ParameterBase* named = list.getParameter(d.name);
            if (resolvedByTheVoice.count(d.name) != 0)
            {
                // The voice resolves these itself, so the catalogue must not offer an entry of the
                // same name.
                EXPECT_EQ(named, nullptr);
                continue;
            }
            // ASSERT ends the test on an unknown name, before named is dereferenced.
            ASSERT_NE(named, nullptr);
            // Display-only entries resolve by name but not by id, so a destination that names one
            // fails here.
            EXPECT_NE(list.getDSPParameter(named->id), nullptr);
        }
    }
    // The destination "Volume" and the output level share a name: by name it reaches id 0.
    EXPECT_EQ(list.getParameter("Volume")->id, 0);
}

// Checks the ids left out of randomization, the favourites and the modulation display switch.
TEST(FmParameterList, UnrandomizableFavouritesAndModulationDisplay)
{
    FmParameterList list;
    // Compared as one vector, so order counts: for each performance source, both amounts come
    // before both destinations.
    EXPECT_EQ(list.getUnrandomizable(),
              (std::vector<int64_t> { 0, 3, 11, 13, 10, 12, 15, 17, 14, 16, 19, 21, 18, 20, 8, 9, 78, 79 }));
    std::vector<std::string> names;
    // Each unrandomizable id must be a host parameter, since its name is read through
    // getDSPParameter without a null check.
    for (int64_t id : list.getUnrandomizable())
        names.push_back(list.getDSPParameter((int32_t) id)->name);
    // The same order spelled out as names, so that a wrong id fails with a readable list.
    EXPECT_EQ(names, (std::vector<std::string> { "Volume", "PitchBend", "ModWheelAmount1", "ModWheelAmount2",
                                                  "ModWheelDestination1", "ModWheelDestination2", "PressureAmount1",
                                                  "PressureAmount2", "PressureDestination1", "PressureDestination2",
                                                  "SlideAmount1", "SlideAmount2", "SlideDestination1",
                                                  "SlideDestination2", "VelocityFiltersLevel",
                                                  "VelocityModEnvLevel", "Tune", "Fine" }));
    // The output volume, id 0, is the only favourite.
    EXPECT_EQ(list.getFavourites(), (std::vector<int64_t> { 0 }));
    // displayModulations must report true for this instrument.
    EXPECT_TRUE(list.displayModulations());
}

// A group pointer taken from a destroyed list must stay valid and equal the one a later list hands
// out, so the groups live outside any FmParameterList.
TEST(FmParameterList, SelectorListsOutliveTheCatalogue)
{
    // Declared outside the inner scope so that it survives the first list.
    const ModulationDestinationGroup* group = nullptr;
    {
        // This list is destroyed at the closing brace, before the pointer is used again.
        FmParameterList list;
        // Id 10 is ModWheelDestination1.
        group = list.getDSPParameter(10)->destinationGroup;
    }
    FmParameterList another;
    // Id 12, ModWheelDestination2, belongs to the same performance modulator, so it must share the
    // very same group.
    EXPECT_EQ(another.getDSPParameter(12)->destinationGroup, group);
    // Reads through the pointer after the first list is gone; index 45 is the top of the 0 to 45
    // range of the performance selectors.
    EXPECT_EQ((*group)[45].name, "MotionSeqAmount2");
}

// Once buffers have been checked out, setting every parameter and walking four blocks must not
// touch the heap.
TEST(FmParameterList, BlockWalkAllocatesNothing)
{
    FmParameterList list;
    // Passed to every setValue below; at 881 samples a ramp outlasts one 512-sample block, so the
    // walk crosses block boundaries mid-ramp.
    list.rampLength = 881;
    ParameterBufferList buffers;
    // Reserves room for all 183 ids up front.
    buffers.reserveIds(list.getIdCount());
    // This first checkout comes before the counter, so any storage it creates is not counted.
    list.checkOutBuffers(512, buffers);

    // Allocations made before this line are outside what count() reports.
    AllocationCounter counter;
    // Goes through the DSP list only, so display-only entries are never set.
    for (Parameter* p : list.getDSPParameters())
        p->setValue(p->maximum, list.rampLength);
    // Four blocks, each running prepareParameters and then checkOutBuffers, in the same order as
    // the steady state.
    for (int block = 0; block < 4; ++block)
    {
        list.prepareParameters();
        list.checkOutBuffers(512, buffers);
    }
    // Zero means that neither setValue, preparation nor repeated checkout allocated once the
    // buffers existed.
    EXPECT_EQ(counter.count(), 0u);
}
