/*
 * Checks the destination list each modulator rank can target, comparing a freshly built
 * ModulationDestinations and the shared instance for that rank against one table of expected rows.
 * A row belongs to every list whose rank is at least its lowestModulator, so each list must equal
 * a prefix of the table; that is why row.index can index any list directly. Other checks require
 * that a list never names a setting owned by its own or a higher rank, that names within a list
 * are distinct, and that shared lists are built once with out-of-range ranks clamped to the ends.
 */
#include "instrument/dsp/ModulationDestinations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// The performance controllers' list in full; every other modulator's list is the prefix of the
// rows whose lowest modulator is at most its own rank.
struct DestinationRow
{
    // Position the destination must have in every list that includes it.
    size_t index;
    const char* name;
    bool symmetric;
    // Modulation depth factor and the destination's value bounds; the bounds are compared exactly,
    // the factor with float tolerance.
    float depthScale, minimum, maximum;
    // Lowest modulator rank whose list contains this row; rank 0 gets only the rows marked 0.
    int32_t lowestModulator;
};

// Rows 0 to 34 carry rank 0. Ranks 1, 2 and 3 each add three rows and rank 4 adds two, giving list
// sizes 35, 38, 41, 44 and 46; for example, rank 2 takes the 41 rows 0 to 40.
const DestinationRow destinations[] = {
    { 0, "None", false, 0.0f, 0.0f, 1.0f, 0 },
    { 1, "Pitch", false, 0.12f, 0.0f, 1000.0f, 0 },
    { 2, "VibratoAmount", false, 0.005f, 0.0f, 1.0f, 0 },
    { 3, "Feedback", false, 1.0f, 0.0f, 1.0f, 0 },
    { 4, "Algorithm", false, 1.0f, 0.0f, 1.0f, 0 },
    { 5, "Volume", true, 0.01f, 0.0f, 2.0f, 0 },
    { 6, "Pan", true, 0.01f, -1.0f, 1.0f, 0 },
    { 7, "Operator1Coarse", false, 0.6f, 0.0f, 1.0f, 0 },
    { 8, "Operator1Fine", false, 0.5f, 0.0f, 1.0f, 0 },
    { 9, "Operator1FixedFrequency", false, 5.0f, 0.0f, 1.0f, 0 },
    { 10, "Operator1Multiplier", false, 0.005f, 0.0f, 1.0f, 0 },
    { 11, "Operator1Volume", false, 0.01f, 0.0f, 1.0f, 0 },
    { 12, "Operator2Coarse", false, 0.6f, 0.0f, 1.0f, 0 },
    { 13, "Operator2Fine", false, 0.5f, 0.0f, 1.0f, 0 },
    { 14, "Operator2FixedFrequency", false, 5.0f, 0.0f, 1.0f, 0 },
    { 15, "Operator2Multiplier", false, 0.005f, 0.0f, 1.0f, 0 },
    { 16, "Operator2Volume", false, 0.01f, 0.0f, 1.0f, 0 },
    { 17, "Operator3Coarse", false, 0.6f, 0.0f, 1.0f, 0 },
    { 18, "Operator3Fine", false, 0.5f, 0.0f, 1.0f, 0 },
    { 19, "Operator3FixedFrequency", false, 5.0f, 0.0f, 1.0f, 0 },
    { 20, "Operator3Multiplier", false, 0.005f, 0.0f, 1.0f, 0 },
    { 21, "Operator3Volume", false, 0.01f, 0.0f, 1.0f, 0 },
    { 22, "Operator4Coarse", false, 0.6f, 0.0f, 1.0f, 0 },
    { 23, "Operator4Fine", false, 0.5f, 0.0f, 1.0f, 0 },
    { 24, "Operator4FixedFrequency", false, 5.0f, 0.0f, 1.0f, 0 },
    { 25, "Operator4Multiplier", false, 0.005f, 0.0f, 1.0f, 0 },
    { 26, "Operator4Volume", false, 0.01f, 0.0f, 1.0f, 0 },
    { 27, "Drive", false, 1.0f, 0.0f, 1.0f, 0 },
    { 28, "WaveshaperBlend", false, 1.0f, 0.0f, 1.0f, 0 },
    { 29, "WaveshaperOffset", false, 1.0f, 0.0f, 1.0f, 0 },
    { 30, "WaveshaperDepth", false, 1.0f, 0.0f, 1.0f, 0 },
    { 31, "WaveshaperPeriod", false, 1.0f, 0.0f, 1.0f, 0 },
    { 32, "WaveshaperStrength", false, 1.0f, 0.0f, 1.0f, 0 },
    { 33, "FilterCutoff", false, 1.0f, 0.0f, 1.0f, 0 },
    { 34, "FilterResonance", false, 1.0f, 0.0f, 1.0f, 0 },
    { 35, "Lfo2FreeRate", false, 1.0f, 0.0f, 1.0f, 1 },
    { 36, "Lfo2Amount1", false, 1.0f, 0.0f, 1.0f, 1 },
    { 37, "Lfo2Amount2", false, 1.0f, 0.0f, 1.0f, 1 },
    { 38, "Lfo1FreeRate", false, 1.0f, 0.0f, 1.0f, 2 },
    { 39, "Lfo1Amount1", false, 1.0f, 0.0f, 1.0f, 2 },
    { 40, "Lfo1Amount2", false, 1.0f, 0.0f, 1.0f, 2 },
    { 41, "EnvelopeAmount1", false, 1.0f, 0.0f, 1.0f, 3 },
    { 42, "EnvelopeAmount2", false, 1.0f, 0.0f, 1.0f, 3 },
    { 43, "TimeRatio", false, 1.0f, 0.0f, 1.0f, 3 },
    { 44, "MotionSeqAmount1", false, 1.0f, 0.0f, 1.0f, 4 },
    { 45, "MotionSeqAmount2", false, 1.0f, 0.0f, 1.0f, 4 },
};

// Whose setting a parameter name is: the rank of the modulator it belongs to, or -1.
int32_t ownerOf(const std::string& name)
{
    // Prefixes are tried in this order and the first hit wins. Names such as Pitch or FilterCutoff
    // match none and get -1, which is below every rank, so any list may hold them.
    const struct { const char* prefix; EModulator owner; } owners[] = {
        { "Lfo2", ModulatorLfo2 },         { "Lfo1", ModulatorLfo1 },
        { "Envelope", ModulatorEnvelope }, { "TimeRatio", ModulatorEnvelope },
        { "MotionSeq", ModulatorMotionSeq }, { "ModWheel", ModulatorPerformance },
        { "Pressure", ModulatorPerformance }, { "Slide", ModulatorPerformance },
    };
    // rfind with start position 0 only tests whether name begins with the prefix.
    for (const auto& o : owners)
        if (name.rfind(o.prefix, 0) == 0)
            return o.owner;
    return -1;
}
} // namespace

TEST(ModulationDestinations, ListsPerModulator)
{
    // Expected size by rank, equal to the number of table rows whose lowestModulator is at most
    // that rank.
    const size_t counts[modulatorCount] = { 35, 38, 41, 44, 46 };
    for (int32_t m = 0; m < (int32_t) modulatorCount; ++m)
    {
        SCOPED_TRACE(m);
        const ModulationDestinations built((EModulator) m);
        const ModulationDestinationGroup& shared = ModulationDestinations::shared((EModulator) m);
        // The cast gives both pointers one type so the braced list can deduce its element type;
        // both objects then go through the same checks.
        for (const ModulationDestinationGroup* list : { (const ModulationDestinationGroup*) &built, &shared })
        {
            ASSERT_EQ(list->size(), counts[m]);
            for (const DestinationRow& row : destinations)
            {
                // Rows of higher ranks are absent from this list, so they are not looked up.
                if (row.lowestModulator > m)
                    continue;
                const ModulationDestination& d = (*list)[row.index];
                SCOPED_TRACE(row.name);
                EXPECT_EQ(d.name, row.name);
                EXPECT_EQ(d.symmetric, row.symmetric);
                EXPECT_FLOAT_EQ(d.depthScale, row.depthScale);
                EXPECT_EQ(d.minimum, row.minimum);
                EXPECT_EQ(d.maximum, row.maximum);
                // A list straight from construction has every destination active and bound to no
                // parameter or buffer; the shared instance is held to the same state.
                EXPECT_TRUE(d.active);
                EXPECT_EQ(d.parameter, nullptr);
                EXPECT_EQ(d.directBuffer, nullptr);
            }
        }
    }
}

TEST(ModulationDestinations, BaseListIsTheSecondLfosList)
{
    const BaseDestinations base;
    EXPECT_FLOAT_EQ(base.pitchDepth, 0.12f);
    EXPECT_FLOAT_EQ(base.coarseDepth, 0.6f);
    ASSERT_EQ(base.size(), 35u);
    EXPECT_EQ(base[34].name, "FilterResonance");
    // The base singleton and the rank 0 shared list are the same object, not two equal copies.
    EXPECT_EQ(&BaseDestinations::instance(), &ModulationDestinations::shared(ModulatorLfo2));
    EXPECT_EQ(ModulationDestinations(ModulatorLfo2).size(), 35u);
}

// No modulator reaches its own settings or those of a higher rank, and each reaches the amounts
// of every lower one.
TEST(ModulationDestinations, RankRule)
{
    // Indexed by rank: entry r is the first amount of the modulator of rank r, so the list of rank
    // m must hold entries 0 to m-1.
    const char* amounts[] = { "Lfo2Amount1", "Lfo1Amount1", "EnvelopeAmount1", "MotionSeqAmount1" };
    for (int32_t m = 0; m < (int32_t) modulatorCount; ++m)
    {
        const ModulationDestinationGroup& list = ModulationDestinations::shared((EModulator) m);
        // ownerOf gives -1 for names no modulator owns, so only owned settings can fail this
        // check.
        for (const ModulationDestination& d : list.destinations)
            EXPECT_LT(ownerOf(d.name), m) << d.name << " in the list of modulator " << m;
        for (int32_t lower = 0; lower < m; ++lower)
        {
            bool found = false;
            for (const ModulationDestination& d : list.destinations)
                found = found || d.name == amounts[lower];
            EXPECT_TRUE(found) << amounts[lower] << " missing from the list of modulator " << m;
        }
    }
    const auto holds = [](EModulator m, const std::string& name) {
        for (const ModulationDestination& d : ModulationDestinations::shared(m).destinations)
            if (d.name == name)
                return true;
        return false;
    };
    // ownerOf gives TimeRatio to the envelope, rank 2 by the amounts order. The lists up to that
    // rank lack it, and only the two higher ranks hold it, matching its row's lowestModulator of
    // 3.
    EXPECT_FALSE(holds(ModulatorLfo2, "TimeRatio"));
    EXPECT_FALSE(holds(ModulatorLfo1, "TimeRatio"));
    EXPECT_FALSE(holds(ModulatorEnvelope, "TimeRatio"));
    EXPECT_TRUE(holds(ModulatorMotionSeq, "TimeRatio"));
    EXPECT_TRUE(holds(ModulatorPerformance, "TimeRatio"));
}

TEST(ModulationDestinations, NamesAreUniqueWithinAList)
{
    for (size_t m = 0; m < modulatorCount; ++m)
    {
        const ModulationDestinationGroup& list = ModulationDestinations::shared((EModulator) m);
        // Every pair is compared once; with at most 46 names the quadratic loop stays small.
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                EXPECT_NE(list[i].name, list[j].name) << m;
    }
}

TEST(ModulationDestinations, SharedListsAreBuiltOnceAndRanksAreClamped)
{
    // Repeated calls for one rank return the same address, so each list is built once and reused.
    for (size_t m = 0; m < modulatorCount; ++m)
        EXPECT_EQ(&ModulationDestinations::shared((EModulator) m), &ModulationDestinations::shared((EModulator) m));
    // Ranks below 0 map to rank 0, and ranks at or above modulatorCount map to the last rank,
    // INT32_MAX included.
    EXPECT_EQ(&ModulationDestinations::shared((EModulator) -3), &ModulationDestinations::shared(ModulatorLfo2));
    EXPECT_EQ(&ModulationDestinations::shared((EModulator) 5), &ModulationDestinations::shared(ModulatorPerformance));
    EXPECT_EQ(&ModulationDestinations::shared((EModulator) INT32_MAX),
              &ModulationDestinations::shared(ModulatorPerformance));
}
