#pragma once

#include <atomic>
#include <utility>
#include <vector>

// A swap rule: the switch parameter's value chooses which list of parameters fills their shared
// slots; the controls of every other list hide.
//
// The editor's parameter listener, on whichever thread changed the switch (the audio thread for
// host automation), stores current and then raises dirty (release); its timer lowers dirty
// (acquire) before it reads current, so a change that arrives meanwhile is applied at the next
// tick.
struct MutableGroup
{
    MutableGroup() = default;
    MutableGroup(int switchParameter, std::vector<std::vector<int>> lists)
        : switchParameter(switchParameter), lists(std::move(lists))
    {
    }

    MutableGroup(const MutableGroup&) = delete;
    MutableGroup& operator=(const MutableGroup&) = delete;

    int switchParameter = -1;
    std::vector<std::vector<int>> lists; // one list of ids per switch value, in value order
    std::atomic<bool> dirty { false };
    std::atomic<int> current { 0 };
};
