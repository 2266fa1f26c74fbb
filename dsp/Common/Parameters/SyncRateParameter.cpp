/*
 * Builds a parameter from a sync-rate template and shows its values as rate names. The default
 * value is the position of the default rate in the template's list. In index mode the parameter is
 * also NotSmoothed and has no value list, so its value is the rate's index; otherwise it uses the
 * template's rate values.
 */
#include "dsp/Common/Parameters/SyncRateParameter.h"

#include "dsp/Common/Assert.h"

namespace
{
float defaultIndex(const std::vector<KrelixDSP::SyncRate>& rates, KrelixDSP::SyncRate defaultRate)
{
    // Linear search for the first equal rate: for rates {1/8, 1/4, 1/2} and a default of 1/4, this
    // returns 1.0.
    size_t index = 0;
    while (index < rates.size() && !(rates[index] == defaultRate))
        ++index;
    SPRAX_REQUIRE(index < rates.size(), "The default sync rate is not one of the template's rates.");
    return (float) index;
}

bool storesIndex(const SyncRateParameterTemplate& source)
{
    return source.storeMode == SyncRateParameterTemplate::StoreIndex;
}
} // namespace

SyncRateParameter::SyncRateParameter(int32_t parameterId, std::string parameterName,
                                     const SyncRateParameterTemplate& source, KrelixDSP::SyncRate defaultRate,
                                     int32_t feedbackCount)
    : Parameter(parameterId, std::move(parameterName), source.minimum, source.maximum,
                defaultIndex(source.rates, defaultRate), UnitInteger,
                source.flags | (storesIndex(source) ? NotSmoothed : 0), 1.0f,
                storesIndex(source) ? std::vector<float>() : source.valueList, {}, nullptr, nullptr, nullptr,
                nullptr, feedbackCount),
      rates(source.rates)
{
}

std::string SyncRateParameter::stringFromValue(float v) const
{
    if (rates.empty())
        return {};
    const KrelixDSP::SyncRate& rate = rates[entryIndex(v, rates.size())];
    // A zero numerator shows "Off"; a denominator of 1 shows whole bars ("1bar", "2bars");
    // anything else shows a fraction such as "3/16".
    if (rate.numerator == 0)
        return "Off";
    if (rate.denominator == 1)
        return rate.numerator == 1 ? "1bar" : std::to_string(rate.numerator) + "bars";
    return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}
