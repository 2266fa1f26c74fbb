#pragma once

#include <atomic>
#include <vector>

// An enable rule: the governed parameters' controls stay active while the conditions hold (all of
// them, or with anyOf any one), and are drawn grey otherwise.
//
// The editor's parameter listener, on whichever thread changed a condition's parameter (the audio
// thread for host automation), stores the condition's current value and then raises the group's
// dirty flag (release); its timer lowers dirty (acquire) before it reads the values, so a change
// that arrives meanwhile is applied at the next tick.
class ParameterGroup
{
public:
    // One condition: it holds while current is one of values, or, with no values, while current
    // is non-zero (greater than zero in an any-of group).
    struct StateParameter
    {
        StateParameter(int parameter, std::vector<int> values);
        StateParameter(const StateParameter& other);
        StateParameter& operator=(const StateParameter& other);

        int parameter;
        std::vector<int> values;
        std::atomic<int> current { 0 };
    };

    ParameterGroup(std::vector<StateParameter> states, std::vector<int> parameters, bool anyOf);

    ParameterGroup(const ParameterGroup&) = delete;
    ParameterGroup& operator=(const ParameterGroup&) = delete;

    std::vector<StateParameter> states;
    std::vector<int> parameters; // the governed ids
    bool anyOf;
    std::atomic<bool> dirty { false };
};
