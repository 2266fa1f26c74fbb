#pragma once

#include "dsp/Common/Parameters/ParameterList.h"

#include <cstdint>
#include <vector>

// The instrument's parameter catalogue: ids 0 to 182 under their fixed names. The order in which
// the constructor adds the DSP parameters is the host's parameter order, so it never changes.
class FmParameterList : public ParameterList
{
public:
    static constexpr size_t idCount = 183;

    FmParameterList();

    std::vector<int64_t> getFavourites() override;
    std::vector<int64_t> getUnrandomizable() override;
};
