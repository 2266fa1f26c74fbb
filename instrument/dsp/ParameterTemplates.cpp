/*
 * Builds the FM instrument's parameter templates. Helpers in the anonymous namespace supply the
 * coarse ratio list and its labels, the steps-per-beat labels, the destination selectors, and the
 * sync-rate lists cut from arpeggiatorSyncRate. The constructor passes these, along with ranges,
 * units, flags, smoothing and curve functions, to each member. arpeggiatorSyncRate is read while
 * the members are being initialised, so it must already be built by then.
 */
#include "instrument/dsp/ParameterTemplates.h"

#include "dsp/Common/Assert.h"
#include "instrument/dsp/ModulationDestinations.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace
{
using KrelixDSP::SyncRate;

std::string coarseToString(int32_t index)
{
    // This matches coarseRatios: index 0 is the 0.5 ratio and every other index is its own ratio,
    // so index 3 gives "3".
    return index == 0 ? "0.5" : std::to_string(index);
}

std::string stepsPerBeatIndexToString(int32_t index)
{
    static constexpr std::array<const char*, 5> strValues = { "8th", "8th T.", "16th", "16th T.", "32th" };
    // The formatter is reachable without the parameter's range check in front of it.
    const size_t entry = index <= 0 ? 0 : std::min<size_t>((size_t) index, strValues.size() - 1);
    return strValues[entry];
}

std::vector<float> coarseRatios()
{
    // The list has 49 entries: 0.5, then 1 through 48. Index i ≥ 1 is therefore ratio i, as
    // coarseToString assumes.
    std::vector<float> ratios { 0.5f };
    for (int ratio = 1; ratio < 49; ++ratio)
        ratios.push_back((float) ratio);
    return ratios;
}

// Every sync list is a run of the arpeggiator's rates, handed over longest first as the
// arpeggiator's own list was; that list is held shortest first once reversed.
std::vector<SyncRate> rateRun(const SyncRateParameterTemplate& arpeggiator, SyncRate longest, SyncRate shortest)
{
    std::vector<SyncRate> run;
    bool inside = false;
    // The walk goes from the back of the arpeggiator's list. Once a rate equals longest, inside
    // stays true, and every rate from there up to and including the first shortest after it is
    // kept.
    for (auto rate = arpeggiator.rates.rbegin(); rate != arpeggiator.rates.rend(); ++rate)
    {
        inside = inside || *rate == longest;
        if (inside)
            run.push_back(*rate);
        // A longest equal to shortest returns a run of one rate.
        if (inside && *rate == shortest)
            return run;
    }
    // This is reached when longest is not in the list or no shortest follows it.
    SPRAX_REQUIRE(false, "A sync rate run must lie inside the arpeggiator's rates.");
}

ParameterTemplate selector(EModulator modulator)
{
    // Each selector receives the address of its modulator's shared destination list.
    return ParameterTemplate(&ModulationDestinations::shared(modulator));
}
} // namespace

namespace KrelixFm
{
// Both sync lists end at {1, 32}. The LFO's list starts at {4, 1} and the delay's at {1, 1}. Both
// store the rate value and differ only in the boolean.
ParameterTemplates::ParameterTemplates()
    : coarse(coarseRatios(), {}, coarseToString),
      fine(-0.5f, 0.5f, UnitPlain),
      multiplier({ 0.001f, 0.01f, 0.1f, 1.0f, 10.0f }, {}, nullptr),
      fixedFrequency(10.0f, 2000.0f, UnitPlain, {}, 1.0f, powTwo, invertPowTwo),
      lfoSyncRate(rateRun(arpeggiatorSyncRate, { 4, 1 }, { 1, 32 }), SyncRateParameterTemplate::StoreRateValue, false,
                  {}),
      lfo1Destination(selector(ModulatorLfo1)),
      lfo2Destination(selector(ModulatorLfo2)),
      envelopeDestination(selector(ModulatorEnvelope)),
      motionSeqDestination(selector(ModulatorMotionSeq)),
      performanceDestination(selector(ModulatorPerformance)),
      filterType(0.0f, 3.0f, UnitInteger, { NotSmoothed }),
      filterKeyboard(-100.0f, 100.0f, UnitPercent, {}, 0.008f),
      drive(-12.0f, 60.0f, UnitDecibels),
      waveshaperAlgorithm(0.0f, 8.0f, UnitInteger, { NotSmoothed }),
      stepsPerBeat({ 2.0f, 3.0f, 4.0f, 6.0f, 8.0f }, {}, stepsPerBeatIndexToString),
      chorusTime(1.0f, 30.0f, UnitMilliseconds),
      chorusFeedback(0.0f, 98.0f, UnitPercent, {}, 0.01f),
      chorusRate(0.025f, 10.0f, UnitRate, { ShowHertz }, 1.0f, powThree, invertPowThree),
      tremoloRate(1.0f, 20.0f, UnitRate, {}, 1.0f, powThree, invertPowThree),
      delayFreeTime(10.0f, 2000.0f, UnitMilliseconds, {}, 1.0f, powThree, invertPowThree),
      delaySyncTime(rateRun(arpeggiatorSyncRate, { 1, 1 }, { 1, 32 }), SyncRateParameterTemplate::StoreRateValue, true,
                    {}),
      delayFeedback(0.0f, 100.0f, UnitPercent, {}, 0.01f),
      reverbLength(0.2f, 16.0f, UnitSeconds, {}, 1.0f, powThree, invertPowThree),
      reverbColor(800.0f, 18000.0f, UnitFrequency, { LinearFrequency }, 1.0f, powThree, invertPowThree),
      reverbPreDelay(10.0f, 200.0f, UnitMilliseconds),
      reverbLowCut(20.0f, 4000.0f, UnitFrequency, { LinearFrequency }, 1.0f, powThree, invertPowThree)
{
}

ParameterTemplates::~ParameterTemplates() = default;
} // namespace KrelixFm
