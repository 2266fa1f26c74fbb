/*
 * Builds the parameter shapes: a plain range with curves and scale, a modulation-destination
 * selector, an indexed value list, and a list of sync rates. Each flag list is merged by
 * combineFlags, and each list shape gets an integer range from 0 to its last index.
 */
#include "dsp/Common/Parameters/ParameterTemplate.h"

#include "dsp/Common/Assert.h"
#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include <algorithm>

ParameterTemplate::ParameterTemplate(float minimumValue, float maximumValue, ParameterUnit parameterUnit,
                                     const std::vector<ParameterFlags>& flagList, float dspScale, ValueCurve forward,
                                     ValueCurve inverse)
    : minimum(minimumValue),
      maximum(maximumValue),
      unit(parameterUnit),
      flags(combineFlags(flagList)),
      scale(dspScale),
      forwardValueCurve(forward),
      inverseValueCurve(inverse)
{
}

ParameterTemplate::ParameterTemplate(ModulationDestinationGroup* group)
{
    SPRAX_REQUIRE(group != nullptr && group->size() > 0, "A destination selector needs at least one destination.");
    minimum = 0.0f;
    // One integer step per destination, so 3 destinations give the range 0..2, and valueNames
    // takes their names in the same order.
    maximum = (float) (group->size() - 1);
    unit = UnitInteger;
    flags = NotSmoothed | DestinationSelector;
    for (const ModulationDestination& d : group->destinations)
        valueNames.push_back(d.name);
    destinationGroup = group;
}

ParameterTemplate::ParameterTemplate(std::vector<float> values, const std::vector<ParameterFlags>& flagList,
                                     IndexFormatter formatter)
    : minimum(0.0f),
      maximum((float) values.size() - 1.0f),
      unit(UnitInteger),
      flags(combineFlags(flagList)),
      valueList(std::move(values)),
      indexFormatter(formatter)
{
}

SyncRateParameterTemplate::SyncRateParameterTemplate(std::vector<KrelixDSP::SyncRate> rateList, StoreMode mode,
                                                     bool reverse, const std::vector<ParameterFlags>& flagList)
    : rates(std::move(rateList)), storeMode(mode)
{
    // The order is reversed before the range and value list are derived, so index 0 then names the
    // last rate passed in.
    if (reverse)
        std::reverse(rates.begin(), rates.end());
    minimum = 0.0f;
    maximum = (float) rates.size() - 1.0f;
    unit = UnitInteger;
    flags = combineFlags(flagList);
    // Each rate is stored as its fraction of a bar, e.g. 1/4 as 0.25 and 2/1 as 2.
    for (const KrelixDSP::SyncRate& rate : rates)
        valueList.push_back(rate.value());
}
