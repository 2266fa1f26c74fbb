#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One routing of a voice's four operators: which operators modulate which, which are heard, and
// which one feeds back on itself. Operators are numbered 0 to 3; operator i is "Operator<i + 1>".
class FmAlgorithm
{
public:
    using OperatorList = std::vector<uint64_t>;

    static constexpr size_t operatorCount = 4;
    // Operator 3 is never modulated by another operator, so only 0, 1 and 2 have lists.
    static constexpr size_t modulatedOperatorCount = 3;

    // Every modulator must have a higher index than the operator it modulates and the feedback
    // operator no modulators of its own: rendering from operator 3 down relies on both.
    FmAlgorithm(OperatorList carriers, OperatorList modulators0, OperatorList modulators1, OperatorList modulators2,
                uint64_t feedbackOperator);

    // The operators summed into operator op's modulation input; empty for operator 3.
    const OperatorList& modulatorsOf(size_t op) const noexcept
    {
        return op < modulatedOperatorCount ? modulators[op] : noModulators;
    }

    // The 11 routings in the order of the "Algorithm" parameter: built once for the whole program
    // and never changed afterwards, so every voice of every instance and the editor's diagrams
    // read the same table, from any thread.
    static const std::vector<FmAlgorithm>& table();

    // The table entry an "Algorithm" value selects: truncated, as the block's first sample is, and
    // kept inside a table of tableSize entries whatever arrives (NaN and infinities included).
    static size_t indexFor(float value, size_t tableSize) noexcept;

    std::array<OperatorList, modulatedOperatorCount> modulators;
    OperatorList carriers;
    uint64_t feedbackOperator = 0;

private:
    static const OperatorList noModulators;
};
