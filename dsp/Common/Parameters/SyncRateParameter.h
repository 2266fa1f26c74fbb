#pragma once

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterTemplate.h"

#include <vector>

// A parameter over a list of musical rates that shows its value as the rate ("1/4", "2bars").
class SyncRateParameter : public Parameter
{
public:
    // The default must be one of the template's rates.
    SyncRateParameter(int32_t id, std::string name, const SyncRateParameterTemplate& source,
                      KrelixDSP::SyncRate defaultRate, int32_t feedbackValueCount);

    std::string stringFromValue(float value) const override;

    const std::vector<KrelixDSP::SyncRate> rates;
};
