#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KrelixDSP
{
// A musical duration as a fraction of a bar: 1/4 is a quarter note, 2/1 two bars.
struct SyncRate
{
    int32_t numerator = 1;
    int32_t denominator = 4;

    float value() const noexcept { return (float) numerator / (float) denominator; }
    bool operator==(const SyncRate& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }
};
} // namespace KrelixDSP

// The shape many parameters share (range, unit, flags, scale, value list, curves); the parameter
// list copies it into every parameter made from it.
class ParameterTemplate
{
public:
    ParameterTemplate() = default;
    ParameterTemplate(float minimum, float maximum, ParameterUnit unit, const std::vector<ParameterFlags>& flags = {},
                      float scale = 1.0f, ValueCurve forward = nullptr, ValueCurve inverse = nullptr);
    // A modulation-destination selector over the group's entries; the group is not owned and must
    // hold at least one destination.
    explicit ParameterTemplate(ModulationDestinationGroup* group);
    // A list parameter whose UI value indexes the list.
    ParameterTemplate(std::vector<float> values, const std::vector<ParameterFlags>& flags, IndexFormatter formatter);
    virtual ~ParameterTemplate() = default;

    float minimum = 0.0f;
    float maximum = 1.0f;
    ParameterUnit unit = UnitPlain;
    int32_t flags = 0;
    float scale = 1.0f;
    std::vector<float> valueList;
    std::vector<std::string> valueNames;
    ModulationDestinationGroup* destinationGroup = nullptr;
    ValueCurve forwardValueCurve = nullptr;
    ValueCurve inverseValueCurve = nullptr;
    IndexFormatter indexFormatter = nullptr;
};

// A list of musical rates; parameters made from it show their value as a rate.
class SyncRateParameterTemplate : public ParameterTemplate
{
public:
    enum StoreMode : int32_t
    {
        StoreIndex = 0,     // the parameter holds the rate's index, unsmoothed and rounded
        StoreRateValue = 1, // the parameter is a list parameter over the rates' values
    };

    // reverse flips the order of the rates before anything else is derived from them.
    SyncRateParameterTemplate(std::vector<KrelixDSP::SyncRate> rates, StoreMode storeMode, bool reverse,
                              const std::vector<ParameterFlags>& flags);

    std::vector<KrelixDSP::SyncRate> rates;
    StoreMode storeMode = StoreRateValue;
};
