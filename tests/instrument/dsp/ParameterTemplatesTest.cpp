/*
 * Checks each template of KrelixFm::ParameterTemplates field by field against a table. It then
 * requires every catalogue parameter listed as built from a template to carry that template's
 * range, unit, flags, scale, lists, names, destination group, curves and formatter. A shared id
 * set ensures no id is claimed twice, and that the templates' ids together with the explicit and
 * display-only ids reach 183. Further checks pin the scale factors, the coarse, multiplier and
 * steps lists, the order of the three sync-rate lists, a sample of display texts read through
 * FmParameterList, the clamping of index formatters, and the destination selectors' links to the
 * shared modulation lists.
 */
#include "instrument/dsp/ParameterTemplates.h"

#include "dsp/Common/Parameters/SyncRateParameter.h"
#include "instrument/dsp/FmParameterList.h"
#include "instrument/dsp/ModulationDestinations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
using T = KrelixFm::ParameterTemplates;

// One expected template: its field values, and the catalogue ids that must be built from it.
struct TemplateRow
{
    const char* name;
    // Points into the ParameterTemplates instance given to templateRows, so that instance must
    // outlive the rows.
    const ParameterTemplate* shape;
    float minimum, maximum;
    ParameterUnit unit;
    int32_t flags;
    float scale;
    // Expected value curve functions, compared as function pointers; nullptr where the template
    // has none.
    ValueCurve forward, inverse;
    // Expected valueList size, zero for templates with no list; a sync-rate list has its maximum
    // plus one entries, as 16 for arpeggiatorSyncRate over 0 to 15.
    size_t listLength;
    // Expected valueNames size, nonzero only for destination selectors. There it equals the size
    // of the modulator's shared list and the maximum is one less, as lfo1Destination with 38 names
    // over 0 to 37.
    size_t nameCount;
    // Parameter ids that must carry this shape; across all rows each id may appear only once.
    std::vector<int32_t> usedBy;
};

// Takes the instance so the shape pointers refer to that object's members, which the checks then
// read.
std::vector<TemplateRow> templateRows(const T& t)
{
    // Columns are name, shape, minimum, maximum, unit, flags, scale, forward and inverse curves,
    // list length, name count and users. For example, filterCutoff spans 20 to 20000 with
    // RawFeedback, maps through ratioToFrequencies and is used only by id 91.
    return {
        { "onOff", &t.onOff, 0.0f, 1.0f, UnitOnOff, NotSmoothed, 1.0f, nullptr, nullptr, 0, 0, { 5, 2, 22, 30, 41, 52, 63, 80, 89, 95, 128, 129, 131, 132, 133, 158, 164, 167, 168, 169, 177 } },
        { "unitInterval", &t.unitInterval, 0.0f, 1.0f, UnitPlain, 0, 1.0f, nullptr, nullptr, 0, 0, { 39, 50, 61, 72, 85, 86, 87, 98, 122 } },
        { "percent", &t.percent, 0.0f, 100.0f, UnitPercent, 0, 1.0f, nullptr, nullptr, 0, 0, { 82, 102, 112, 162, 163, 166, 176, 182 } },
        { "percentImmediate", &t.percentImmediate, 0.0f, 100.0f, UnitPercent, NotSmoothed, 1.0f, nullptr, nullptr, 0, 0, { 8, 9, 28, 35, 46, 57, 68, 136 } },
        { "bipolarPercent", &t.bipolarPercent, -100.0f, 100.0f, UnitPercent, 0, 1.0f, nullptr, nullptr, 0, 0, { 11, 13, 15, 17, 19, 21, 88, 93, 107, 109, 117, 119, 125, 127, 155, 157 } },
        { "percentScaled", &t.percentScaled, 0.0f, 100.0f, UnitPercent, 0, 0.01f, nullptr, nullptr, 0, 0, { 7, 74 } },
        { "bipolarPercentScaled", &t.bipolarPercentScaled, -100.0f, 100.0f, UnitPercent, 0, 0.01f, nullptr, nullptr, 0, 0, { 76, 172 } },
        { "tune", &t.tune, -12.0f, 12.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 0, 0, { 78 } },
        { "delayFilterFrequency", &t.delayFilterFrequency, 20.0f, 20000.0f, UnitFrequency, LinearFrequency, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 170, 171 } },
        { "filterResonance", &t.filterResonance, -24.0f, 24.0f, UnitDecibels, RawFeedback, 1.0f, nullptr, nullptr, 0, 0, { 92 } },
        { "lfoFreeRate", &t.lfoFreeRate, 0.0625f, 40.0f, UnitRate, 0, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 103, 113 } },
        { "filterCutoff", &t.filterCutoff, 20.0f, 20000.0f, UnitFrequency, RawFeedback, 1.0f, GenericTemplates::ratioToFrequencies, GenericTemplates::frequenciesToRatio, 0, 0, { 91 } },
        { "volume", &t.volume, -60.0f, 12.0f, UnitDecibels, 0, 1.0f, GenericTemplates::powTwo, GenericTemplates::invertPowTwo, 0, 0, { 0 } },
        { "glide", &t.glide, 0.0f, 4000.0f, UnitMilliseconds, 0, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 4 } },
        { "vibratoSpeed", &t.vibratoSpeed, 0.25f, 20.0f, UnitRate, 0, 1.0f, GenericTemplates::powTwo, GenericTemplates::invertPowTwo, 0, 0, { 6 } },
        { "arpeggiatorPlayMode", &t.arpeggiatorPlayMode, 0.0f, 4.0f, UnitInteger, NotSmoothed, 1.0f, nullptr, nullptr, 0, 0, { 26 } },
        { "arpeggiatorSyncRate", &t.arpeggiatorSyncRate, 0.0f, 15.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 16, 0, { 24 } },
        { "arpeggiatorRepeat", &t.arpeggiatorRepeat, 1.0f, 8.0f, UnitInteger, NotSmoothed, 1.0f, nullptr, nullptr, 0, 0, { 29 } },
        { "arpeggiatorFreeRate", &t.arpeggiatorFreeRate, 20.0f, 4000.0f, UnitMilliseconds, 0, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 25 } },
        { "operatorVolume", &t.operatorVolume, -90.0f, 0.0f, UnitDecibels, 0, 1.0f, GenericTemplates::squareRoot, GenericTemplates::invertSquareRoot, 0, 0, { 36, 47, 58, 69 } },
        { "envelopeTime", &t.envelopeTime, 2.0f, 16000.0f, UnitMilliseconds, AlwaysShowFeedback, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 37, 38, 40, 48, 49, 51, 59, 60, 62, 70, 71, 73, 96, 97, 99, 120, 121, 123 } },
        { "algorithm", &t.algorithm, 0.0f, 10.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 0, 0, { 75 } },
        { "octave", &t.octave, -2.0f, 2.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 0, 0, { 77 } },
        { "coarse", &t.coarse, 0.0f, 48.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 49, 0, { 31, 42, 53, 64 } },
        { "fine", &t.fine, -0.5f, 0.5f, UnitPlain, 0, 1.0f, nullptr, nullptr, 0, 0, { 32, 43, 54, 65, 79 } },
        { "multiplier", &t.multiplier, 0.0f, 4.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 5, 0, { 34, 45, 56, 67 } },
        { "fixedFrequency", &t.fixedFrequency, 10.0f, 2000.0f, UnitPlain, 0, 1.0f, GenericTemplates::powTwo, GenericTemplates::invertPowTwo, 0, 0, { 33, 44, 55, 66 } },
        { "lfoSyncRate", &t.lfoSyncRate, 0.0f, 14.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 15, 0, { 101, 111 } },
        { "lfo1Destination", &t.lfo1Destination, 0.0f, 37.0f, UnitInteger, NotSmoothed | DestinationSelector, 1.0f, nullptr, nullptr, 0, 38, { 106, 108 } },
        { "lfo2Destination", &t.lfo2Destination, 0.0f, 34.0f, UnitInteger, NotSmoothed | DestinationSelector, 1.0f, nullptr, nullptr, 0, 35, { 116, 118 } },
        { "envelopeDestination", &t.envelopeDestination, 0.0f, 40.0f, UnitInteger, NotSmoothed | DestinationSelector, 1.0f, nullptr, nullptr, 0, 41, { 124, 126 } },
        { "motionSeqDestination", &t.motionSeqDestination, 0.0f, 43.0f, UnitInteger, NotSmoothed | DestinationSelector, 1.0f, nullptr, nullptr, 0, 44, { 154, 156 } },
        { "performanceDestination", &t.performanceDestination, 0.0f, 45.0f, UnitInteger, NotSmoothed | DestinationSelector, 1.0f, nullptr, nullptr, 0, 46, { 10, 12, 14, 16, 18, 20 } },
        { "filterType", &t.filterType, 0.0f, 3.0f, UnitInteger, NotSmoothed, 1.0f, nullptr, nullptr, 0, 0, { 90 } },
        { "filterKeyboard", &t.filterKeyboard, -100.0f, 100.0f, UnitPercent, 0, 0.008f, nullptr, nullptr, 0, 0, { 94 } },
        { "drive", &t.drive, -12.0f, 60.0f, UnitDecibels, 0, 1.0f, nullptr, nullptr, 0, 0, { 81 } },
        { "waveshaperAlgorithm", &t.waveshaperAlgorithm, 0.0f, 8.0f, UnitInteger, NotSmoothed, 1.0f, nullptr, nullptr, 0, 0, { 83 } },
        { "stepsPerBeat", &t.stepsPerBeat, 0.0f, 4.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 5, 0, { 134 } },
        { "chorusTime", &t.chorusTime, 1.0f, 30.0f, UnitMilliseconds, 0, 1.0f, nullptr, nullptr, 0, 0, { 159 } },
        { "chorusFeedback", &t.chorusFeedback, 0.0f, 98.0f, UnitPercent, 0, 0.01f, nullptr, nullptr, 0, 0, { 161 } },
        { "chorusRate", &t.chorusRate, 0.025f, 10.0f, UnitRate, ShowHertz, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 160 } },
        { "tremoloRate", &t.tremoloRate, 1.0f, 20.0f, UnitRate, 0, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 165 } },
        { "delayFreeTime", &t.delayFreeTime, 10.0f, 2000.0f, UnitMilliseconds, 0, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 173 } },
        { "delaySyncTime", &t.delaySyncTime, 0.0f, 12.0f, UnitInteger, 0, 1.0f, nullptr, nullptr, 13, 0, { 174 } },
        { "delayFeedback", &t.delayFeedback, 0.0f, 100.0f, UnitPercent, 0, 0.01f, nullptr, nullptr, 0, 0, { 175 } },
        { "reverbLength", &t.reverbLength, 0.2f, 16.0f, UnitSeconds, 0, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 180 } },
        { "reverbColor", &t.reverbColor, 800.0f, 18000.0f, UnitFrequency, LinearFrequency, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 181 } },
        { "reverbPreDelay", &t.reverbPreDelay, 10.0f, 200.0f, UnitMilliseconds, 0, 1.0f, nullptr, nullptr, 0, 0, { 178 } },
        { "reverbLowCut", &t.reverbLowCut, 20.0f, 4000.0f, UnitFrequency, LinearFrequency, 1.0f, GenericTemplates::powThree, GenericTemplates::invertPowThree, 0, 0, { 179 } },
    };
}
} // namespace

// Every template as described, and every parameter said to use it carries exactly its shape.
TEST(ParameterTemplates, EveryTemplateAndTheParametersMadeFromIt)
{
    // The templates under test, and a parameter catalogue whose entries are looked up by id.
    const T t;
    FmParameterList list;
    const std::vector<TemplateRow> rows = templateRows(t);
    // The table must hold exactly 49 rows, one for each template checked.
    ASSERT_EQ(rows.size(), 49u);

    // Collects every id seen; a failed insert reveals a duplicate, and the final size checks the
    // total.
    std::set<int32_t> covered;
    for (const TemplateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ParameterTemplate& shape = *row.shape;
        // The expected values are literal constants compared exactly, so the template must store
        // them as written.
        EXPECT_EQ(shape.minimum, row.minimum);
        EXPECT_EQ(shape.maximum, row.maximum);
        EXPECT_EQ(shape.unit, row.unit);
        EXPECT_EQ(shape.flags, row.flags);
        EXPECT_EQ(shape.scale, row.scale);
        // Curves are compared as function pointers, so an equivalent but distinct function fails.
        EXPECT_EQ(shape.forwardValueCurve, row.forward);
        EXPECT_EQ(shape.inverseValueCurve, row.inverse);
        EXPECT_EQ(shape.valueList.size(), row.listLength);
        EXPECT_EQ(shape.valueNames.size(), row.nameCount);
        // A destination group is present exactly when the template names its values, which ties
        // value names to selector templates.
        EXPECT_EQ(shape.destinationGroup != nullptr, row.nameCount > 0);

        for (int32_t id : row.usedBy)
        {
            // ASSERT ends the test at the first id the catalogue lacks, before p is dereferenced.
            const Parameter* p = list.getDSPParameter(id);
            ASSERT_NE(p, nullptr) << id;
            SCOPED_TRACE(p->name);
            // insert returns false when the id is already in the set, meaning another row claimed
            // it first.
            EXPECT_TRUE(covered.insert(id).second) << "used by two templates";
            // Each field is compared exactly against the template, so the parameter must carry the
            // template's values unchanged.
            EXPECT_EQ(p->minimum, shape.minimum);
            EXPECT_EQ(p->maximum, shape.maximum);
            EXPECT_EQ(p->unit, shape.unit);
            EXPECT_EQ(p->flags, shape.flags);
            EXPECT_EQ(p->scale, shape.scale);
            // Lists and names compare element by element, by content.
            EXPECT_EQ(p->valueList, shape.valueList);
            EXPECT_EQ(p->valueNames, shape.valueNames);
            // destinationGroup is compared as a pointer, so the parameter must refer to the same
            // group object as its template.
            EXPECT_EQ(p->destinationGroup, shape.destinationGroup);
            EXPECT_EQ(p->forwardValueCurve, shape.forwardValueCurve);
            EXPECT_EQ(p->inverseValueCurve, shape.inverseValueCurve);
            EXPECT_EQ(p->indexFormatter, shape.indexFormatter);
        }
    }

    // The rest are the explicit parameters and the display-only entries.
    std::set<int32_t> rest = { 3, 23, 27, 100, 104, 110, 114, 130, 135, 1, 84, 105, 115, 153 };
    // Ids 137 to 152 form one contiguous block of 16, the first of which the display cases label
    // MotionSeqStep01.
    for (int32_t id = 137; id <= 152; ++id)
        rest.insert(id);
    // These ids must be new as well, so none may overlap a template's users.
    for (int32_t id : rest)
        EXPECT_TRUE(covered.insert(id).second) << id;
    // With duplicates rejected, 183 means the templates' ids plus the 30 listed here are 183
    // distinct ids.
    EXPECT_EQ(covered.size(), 183u);
}

TEST(ParameterTemplates, ScalesTakeUserValuesToTheDSP)
{
    const T t;
    // The scale turns a user value into the DSP value, so maximum times scale is the top DSP
    // value: 100 times 0.01 gives 1, 100 times 0.008 gives 0.8, and 98 times 0.01 gives 0.98.
    EXPECT_FLOAT_EQ(t.percentScaled.maximum * t.percentScaled.scale, 1.0f);
    EXPECT_FLOAT_EQ(t.filterKeyboard.maximum * t.filterKeyboard.scale, 0.8f);
    EXPECT_FLOAT_EQ(t.chorusFeedback.maximum * t.chorusFeedback.scale, 0.98f);
    EXPECT_FLOAT_EQ(t.delayFeedback.maximum * t.delayFeedback.scale, 1.0f);
}

TEST(ParameterTemplates, ValueLists)
{
    const T t;
    // Index 0 maps to 0.5 and indices 1 to 48 to their own number: 49 entries, matching coarse's 0
    // to 48 range.
    std::vector<float> coarse { 0.5f };
    for (int k = 1; k <= 48; ++k)
        coarse.push_back((float) k);
    EXPECT_EQ(t.coarse.valueList, coarse);
    // Multiplier indices 0 to 4 step by factors of ten, from 0.001 to 10.
    EXPECT_EQ(t.multiplier.valueList, (std::vector<float> { 0.001f, 0.01f, 0.1f, 1.0f, 10.0f }));
    EXPECT_EQ(t.stepsPerBeat.valueList, (std::vector<float> { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f }));
    // The multiplier has no index formatter; as the display cases show, its texts print the listed
    // value with as many decimals as it needs.
    EXPECT_EQ(t.multiplier.indexFormatter, nullptr);
}

// Index -> rate, in the order the parameters' values follow.
TEST(ParameterTemplates, RateListsInStoredOrder)
{
    const T t;
    using R = KrelixDSP::SyncRate;
    // Arpeggiator rates run from shortest to longest, 1/64 up to 4 bars, so index 13 is one bar.
    const std::vector<R> arpeggiator = { { 1, 64 }, { 1, 32 }, { 1, 24 }, { 1, 16 }, { 1, 12 }, { 1, 8 },
                                         { 1, 6 },  { 3, 16 }, { 1, 4 },  { 5, 16 }, { 1, 3 },  { 3, 8 },
                                         { 1, 2 },  { 1, 1 },  { 2, 1 },  { 4, 1 } };
    // The LFO list runs the other way, from 4 bars down to 1/32, so index 2 is one bar.
    const std::vector<R> lfo = { { 4, 1 }, { 2, 1 }, { 1, 1 }, { 1, 2 },  { 3, 8 },  { 1, 3 },  { 5, 16 }, { 1, 4 },
                                 { 3, 16 }, { 1, 6 }, { 1, 8 }, { 1, 12 }, { 1, 16 }, { 1, 24 }, { 1, 32 } };
    // Delay times run from 1/32 up to one bar at index 12.
    const std::vector<R> delay = { { 1, 32 }, { 1, 24 }, { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 3, 16 },
                                   { 1, 4 },  { 5, 16 }, { 1, 3 },  { 3, 8 },  { 1, 2 }, { 1, 1 } };
    const struct { const SyncRateParameterTemplate& shape; const std::vector<R>& rates; } lists[] = {
        { t.arpeggiatorSyncRate, arpeggiator }, { t.lfoSyncRate, lfo }, { t.delaySyncTime, delay }
    };
    for (const auto& l : lists)
    {
        ASSERT_EQ(l.shape.rates.size(), l.rates.size());
        // Every list stores rate values, so each valueList entry equals numerator over
        // denominator; for example, arpeggiator index 7 is 3/16, giving 0.1875.
        EXPECT_EQ(l.shape.storeMode, SyncRateParameterTemplate::StoreRateValue);
        for (size_t i = 0; i < l.rates.size(); ++i)
        {
            EXPECT_EQ(l.shape.rates[i], l.rates[i]) << i;
            EXPECT_EQ(l.shape.valueList[i], (float) l.rates[i].numerator / (float) l.rates[i].denominator) << i;
        }
    }
}

// A sample of each template's display texts, read through the catalogue's parameters.
TEST(ParameterTemplates, DisplayTexts)
{
    // Each case is a catalogue id, a user value and the exact text stringFromValue must return.
    // Rates show periods, so 0.0625 reads 16.0s, 40 reads 25ms and 8 reads 125ms. Times turn from
    // milliseconds to seconds at 1000, so 999.4 reads 999ms while 1000 reads 1.0s. Sync and list
    // parameters take the value as an index, as 13 giving 1bar for the arpeggiator.
    const struct { int32_t id; float value; const char* text; } cases[] = {
        { 5, 1.0f, "On" },                  // onOff: Retrigger
        { 5, 0.0f, "Off" },
        { 85, 0.2f, "0.2" },                // unitInterval: WaveshaperStrength
        { 39, 1.0f, "1.0" },                // unitInterval: Operator1AmpSustain
        { 82, 100.0f, "100%" },             // percent: WaveshaperBlend
        { 8, 20.0f, "20%" },                // percentImmediate: VelocityFiltersLevel
        { 11, -100.0f, "-100%" },           // bipolarPercent: ModWheelAmount1
        { 7, 100.0f, "100%" },              // percentScaled shows the user value: VibratoAmount
        { 76, -50.0f, "-50%" },             // bipolarPercentScaled: TimeRatio
        { 78, -12.0f, "-12" },              // tune
        { 170, 10000.0f, "10000Hz" },       // delayFilterFrequency: DelayLowPass
        { 92, -6.0f, "-6dB" },              // filterResonance
        { 103, 0.0625f, "16.0s" },          // lfoFreeRate: a rate shows its period
        { 103, 1.0f, "1.0s" },
        { 103, 40.0f, "25ms" },
        { 91, 6000.0f, "6000Hz" },          // filterCutoff
        { 0, -60.0f, "-60dB" },             // volume
        { 0, 0.0f, "0dB" },
        { 4, 0.0f, "0ms" },                 // glide
        { 4, 4000.0f, "4.0s" },
        { 6, 8.0f, "125ms" },               // vibratoSpeed
        { 6, 0.25f, "4.0s" },
        { 26, 4.0f, "4" },                  // arpeggiatorPlayMode
        { 24, 0.0f, "1/64" },               // arpeggiatorSyncRate
        { 24, 3.0f, "1/16" },
        { 24, 7.0f, "3/16" },
        { 24, 13.0f, "1bar" },
        { 24, 14.0f, "2bars" },
        { 24, 15.0f, "4bars" },
        { 29, 8.0f, "8" },                  // arpeggiatorRepeat
        { 25, 250.0f, "250ms" },            // arpeggiatorFreeRate
        { 25, 4000.0f, "4.0s" },
        { 69, -90.0f, "-90dB" },            // operatorVolume
        { 37, 4.0f, "4ms" },                // envelopeTime
        { 37, 999.4f, "999ms" },
        { 37, 1000.0f, "1.0s" },
        { 37, 16000.0f, "16.0s" },
        { 75, 10.0f, "10" },                // algorithm
        { 77, -2.0f, "-2" },                // octave
        { 31, 0.0f, "0.5" },                // coarse
        { 31, 1.0f, "1" },
        { 31, 48.0f, "48" },
        { 32, 0.25f, ".25" },               // fine: a range inside -1..1 drops the leading zero
        { 32, -0.25f, "-.25" },
        { 79, 0.0f, ".00" },
        { 34, 0.0f, "0.001" },              // multiplier: as many decimals as the value needs
        { 34, 1.0f, "0.01" },
        { 34, 2.0f, "0.1" },
        { 34, 3.0f, "1" },
        { 34, 4.0f, "10" },
        { 33, 1000.0f, "1000.0" },          // fixedFrequency is a plain number
        { 101, 0.0f, "4bars" },             // lfoSyncRate
        { 101, 2.0f, "1bar" },
        { 101, 3.0f, "1/2" },
        { 101, 14.0f, "1/32" },
        { 106, 37.0f, "Lfo2Amount2" },      // lfo1Destination
        { 116, 34.0f, "FilterResonance" },  // lfo2Destination
        { 124, 40.0f, "Lfo1Amount2" },      // envelopeDestination
        { 154, 43.0f, "TimeRatio" },        // motionSeqDestination
        { 12, 45.0f, "MotionSeqAmount2" },  // performanceDestination
        { 12, 0.0f, "None" },
        { 90, 3.0f, "3" },                  // filterType
        { 94, 100.0f, "100%" },             // filterKeyboard
        { 81, 60.0f, "60dB" },              // drive
        { 81, -12.0f, "-12dB" },
        { 83, 8.0f, "8" },                  // waveshaperAlgorithm
        { 134, 0.0f, "8th" },               // stepsPerBeat
        { 134, 1.0f, "8th T." },
        { 134, 2.0f, "16th" },
        { 134, 3.0f, "16th T." },
        { 134, 4.0f, "32th" },
        { 159, 15.0f, "15ms" },             // chorusTime
        { 161, 98.0f, "98%" },              // chorusFeedback
        { 160, 1.0f, "1.00Hz" },            // chorusRate shows Hertz
        { 160, 10.0f, "10.00Hz" },
        { 165, 4.0f, "250ms" },             // tremoloRate
        { 165, 1.0f, "1.0s" },
        { 173, 2000.0f, "2.0s" },           // delayFreeTime
        { 174, 0.0f, "1/32" },              // delaySyncTime
        { 174, 6.0f, "3/16" },
        { 174, 12.0f, "1bar" },
        { 175, 20.0f, "20%" },              // delayFeedback
        { 180, 2.3f, "2.3s" },              // reverbLength
        { 180, 16.0f, "16.0s" },
        { 181, 3000.0f, "3000Hz" },         // reverbColor
        { 178, 10.0f, "10ms" },             // reverbPreDelay
        { 179, 20.0f, "20Hz" },             // reverbLowCut
        { 3, 2.0f, "2" },                   // explicit: PitchBend
        { 137, 0.5f, "0.5" },               // explicit: MotionSeqStep01
    };
    // Texts are read through the catalogue's parameters, so each case checks the parameter's
    // wiring to its template as well as the formatting.
    FmParameterList list;
    for (const auto& c : cases)
    {
        const Parameter* p = list.getDSPParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->stringFromValue(c.value), c.text) << p->name << " at " << c.value;
    }
}

// The formatters are reachable without a parameter's range check in front of them.
TEST(ParameterTemplates, FormattersStayInsideTheirTexts)
{
    const T t;
    // Called directly, the formatter gets indices no parameter range would let through, and must
    // clamp them to its first or last text.
    const IndexFormatter steps = t.stepsPerBeat.indexFormatter;
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps(4), "32th");
    EXPECT_EQ(steps(5), "32th");
    EXPECT_EQ(steps(1000000), "32th");
    // Negative indices, down to INT32_MIN, give the first text.
    EXPECT_EQ(steps(-1), "8th");
    EXPECT_EQ(steps(INT32_MIN), "8th");

    // The coarse formatter names index 0 by its list value 0.5 and other indices by their own
    // number.
    const IndexFormatter coarse = t.coarse.indexFormatter;
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(coarse(0), "0.5");
    EXPECT_EQ(coarse(48), "48");
}

TEST(ParameterTemplates, SelectorsPointAtTheSharedLists)
{
    const T t;
    // Each selector with its modulator and the size of that modulator's shared list, the same
    // sizes as the per-rank list lengths.
    const struct { const ParameterTemplate& shape; EModulator modulator; size_t count; } selectors[] = {
        { t.lfo2Destination, ModulatorLfo2, 35 },        { t.lfo1Destination, ModulatorLfo1, 38 },
        { t.envelopeDestination, ModulatorEnvelope, 41 }, { t.motionSeqDestination, ModulatorMotionSeq, 44 },
        { t.performanceDestination, ModulatorPerformance, 46 },
    };
    for (const auto& s : selectors)
    {
        // Pointer equality: the template refers to the shared list itself.
        EXPECT_EQ(s.shape.destinationGroup, &ModulationDestinations::shared(s.modulator));
        EXPECT_EQ(s.shape.valueNames.size(), s.count);
        // The maximum is the last valid index, count minus one, so every index names a
        // destination.
        EXPECT_EQ(s.shape.maximum, (float) s.count - 1.0f);
    }
    // A second instance gets the same group pointer, because each rank's shared list is a single
    // object.
    const T again;
    EXPECT_EQ(again.performanceDestination.destinationGroup, t.performanceDestination.destinationGroup);
}
