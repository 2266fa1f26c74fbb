/*
 * Builds and checks the fixed table of four-operator FM routings, and maps a raw "Algorithm" value
 * to a row of it. The constructor moves the three modulator lists and the carrier list into place.
 * It then requires every named operator to lie in 0..3, every modulator to outrank the operator it
 * feeds, and the feedback operator to take no modulators. table() builds each row through that
 * constructor, so every row is checked the first time table() runs. indexFor turns any float, NaN
 * included, into a valid row index.
 */
#include "instrument/dsp/FmAlgorithm.h"

#include "dsp/Common/Assert.h"

#include <utility>

const FmAlgorithm::OperatorList FmAlgorithm::noModulators;

FmAlgorithm::FmAlgorithm(OperatorList carrierList, OperatorList modulators0, OperatorList modulators1,
                         OperatorList modulators2, uint64_t feedback)
    : modulators { std::move(modulators0), std::move(modulators1), std::move(modulators2) },
      carriers(std::move(carrierList)),
      feedbackOperator(feedback)
{
    SPRAX_REQUIRE(!carriers.empty(), "An FM algorithm needs at least one carrier.");
    for (uint64_t carrier : carriers)
        SPRAX_REQUIRE(carrier < operatorCount, "An FM algorithm names an operator outside 0 to 3.");
    SPRAX_REQUIRE(feedbackOperator < operatorCount, "An FM algorithm names an operator outside 0 to 3.");
    for (size_t op = 0; op < modulatedOperatorCount; ++op)
        for (uint64_t modulator : modulators[op])
        {
            SPRAX_REQUIRE(modulator < operatorCount, "An FM algorithm names an operator outside 0 to 3.");
            // For operator 0 the list {1, 3} passes, but a 0 in operator 1's list would fail here.
            SPRAX_REQUIRE(modulator > op, "An FM operator can only be modulated by a higher operator.");
        }
    // modulatorsOf answers empty for operator 3, so a feedback operator of 3 always passes. For
    // the row whose feedback operator is 2, operator 2's list is {}, as this requires.
    SPRAX_REQUIRE(modulatorsOf((size_t) feedbackOperator).empty(),
                  "The feedback operator of an FM algorithm takes no other modulator.");
}

// A function-local static: C++ runs its initialiser exactly once, even if first calls race.
const std::vector<FmAlgorithm>& FmAlgorithm::table()
{
    // carriers, modulators of operator 0, of 1, of 2, feedback operator.
    static const std::vector<FmAlgorithm> algorithms {
        { { 0 }, { 1 }, { 2 }, { 3 }, 3 },
        { { 0 }, { 1 }, { 2, 3 }, {}, 3 },
        { { 0 }, { 1, 3 }, { 2 }, {}, 2 },
        { { 0 }, { 1, 2 }, { 3 }, { 3 }, 3 },
        { { 0, 1 }, { 2 }, { 2 }, { 3 }, 3 },
        { { 0, 1 }, {}, { 2 }, { 3 }, 3 },
        { { 0 }, { 1, 2, 3 }, {}, {}, 3 },
        { { 0, 1 }, { 2 }, { 3 }, {}, 3 },
        { { 0, 1, 2 }, { 3 }, { 3 }, { 3 }, 3 },
        { { 0, 1, 2 }, {}, {}, { 3 }, 3 },
        { { 0, 1, 2, 3 }, {}, {}, {}, 3 },
    };
    return algorithms;
}

size_t FmAlgorithm::indexFor(float value, size_t tableSize) noexcept
{
    // !(value > 0.0f) catches zero, negatives and NaN in one test, because every comparison with
    // NaN is false; all of them give row 0.
    if (tableSize == 0 || !(value > 0.0f))
        return 0;
    // Catches +infinity and values past the end before the cast, since converting an out-of-range
    // float to size_t is undefined. With 11 rows, 10.0 and 42.7 both give 10.
    if (value >= (float) (tableSize - 1))
        return tableSize - 1;
    // Truncates, so 3.9 selects row 3.
    return (size_t) value;
}
