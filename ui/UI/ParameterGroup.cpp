/*
 * Builds enable rules and their conditions. std::atomic cannot be copied, so StateParameter's copy
 * constructor and assignment copy parameter and values and carry current over with a relaxed load
 * and store. That is what lets conditions live in a vector.
 */
#include "ui/UI/ParameterGroup.h"

#include <utility>

ParameterGroup::StateParameter::StateParameter(int parameter, std::vector<int> values)
    : parameter(parameter), values(std::move(values))
{
}

ParameterGroup::StateParameter::StateParameter(const StateParameter& other)
    : parameter(other.parameter), values(other.values), current(other.current.load(std::memory_order_relaxed))
{
}

ParameterGroup::StateParameter& ParameterGroup::StateParameter::operator=(const StateParameter& other)
{
    parameter = other.parameter;
    values = other.values;
    current.store(other.current.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

ParameterGroup::ParameterGroup(std::vector<StateParameter> states, std::vector<int> parameters, bool anyOf)
    : states(std::move(states)), parameters(std::move(parameters)), anyOf(anyOf)
{
}
