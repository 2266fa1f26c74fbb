#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KrelixDSP
{
// One way of ordering the held notes into an arpeggio: the ordering, whether the result is
// reversed or played there and back, and the figure size of the trance orderings.
struct ArpeggiatorPlayMode
{
    enum Mode : int32_t
    {
        Played = 0,             // in the order the notes were played
        Sorted = 1,             // ascending
        Converge = 2,           // alternately from the bottom and the top towards the middle
        Walk = 3,               // two up, one down
        Climb = 4,              // overlapping runs of three, each starting one higher
        Pinky = 5,              // every step alternates with the highest group
        Thumb = 6,              // every step alternates with the lowest group
        Trance = 7,             // the lowest groupSize groups, then one rising top group
        TranceUp = 8,           // the lowest group, then a rising run
        ZarellinePattern = 9,   // four-step figures rising by one
        BrixomaticPattern = 10, // a fixed opening, then two down, three up
        Continue = 11,          // two up, two up, three down
        QuorvelPattern = 12,    // two up, one down, each step followed by the highest group
        Gratitude = 13,         // a cycle of six steps from the second group
        Ternarium = 14,         // a cycle of six steps from the lowest group
        RandomEachStep = 15,    // a random group at every step
        RandomShuffled = 16,    // shuffled, reshuffled at the end of every pass
        RandomShuffledOnce = 17 // shuffled when the notes change
    };

    enum PlayFlags : int32_t
    {
        Reversed = 1,     // the finished sequence is reversed
        ThereAndBack = 2, // followed by its reverse without its two end steps
        KeepEnds = 4,     // with ThereAndBack, the reverse keeps the end steps
    };

    ArpeggiatorPlayMode(std::string displayName, Mode m, std::vector<PlayFlags> flagList, int figureGroupSize)
        : mode(m), name(std::move(displayName)), groupSize(figureGroupSize)
    {
        for (PlayFlags f : flagList)
            flags |= f;
    }

    Mode mode;
    std::string name;
    int32_t flags = 0;
    int32_t groupSize; // the trance orderings' figure length minus one; 0 for the others
};

// The position in the list is the value of the owning instrument's play-mode parameter.
using ArpeggiatorPlayModeList = std::vector<ArpeggiatorPlayMode>;

// The predefined play modes; an instrument picks the ones it offers into its own list.
namespace ArpeggiatorPlayModes
{
using M = ArpeggiatorPlayMode;
static const M Normal { "Normal", M::Played, {}, 0 };
static const M Reversed { "Reversed", M::Played, { M::Reversed }, 0 };
static const M Up { "Up", M::Sorted, {}, 0 };
static const M Down { "Down", M::Sorted, { M::Reversed }, 0 };
static const M UpAndDown { "Up & Down", M::Sorted, { M::ThereAndBack }, 0 };
static const M DownAndUp { "Down & Up", M::Sorted, { M::Reversed, M::ThereAndBack }, 0 };
static const M Walk { "Walk Up", M::Walk, {}, 0 };
static const M Climb { "Climb Up", M::Climb, {}, 0 };
static const M Converge { "Converge", M::Converge, {}, 0 };
static const M Diverge { "Diverge", M::Converge, { M::Reversed }, 0 };
static const M ConDiverge { "Converge & Diverge", M::Converge, { M::ThereAndBack }, 0 };
static const M Random { "Random", M::RandomEachStep, {}, 0 };
static const M RandomOther { "Random Other", M::RandomShuffled, {}, 0 };
static const M RandomOnce { "Random Once", M::RandomShuffledOnce, {}, 0 };
static const M Pinky { "Pinky", M::Pinky, {}, 0 };
static const M Thumb { "Thumb", M::Thumb, {}, 0 };
static const M Trance3 { "Trance 3", M::Trance, {}, 2 };
static const M Trance4 { "Trance 4", M::Trance, {}, 3 };
static const M Trance3Up { "Trance 3 Up", M::TranceUp, {}, 2 };
static const M Trance4Up { "Trance 4 Up", M::TranceUp, {}, 3 };
static const M Zarelline { "Zarelline", M::ZarellinePattern, {}, 0 };
static const M Brixomatic { "Brixomatic", M::BrixomaticPattern, {}, 0 };
static const M Continue { "Continue", M::Continue, {}, 0 };
static const M Quorvel { "Quorvel", M::QuorvelPattern, {}, 0 };
static const M Gratitude { "Gratitude", M::Gratitude, {}, 0 };
static const M Ternarium { "Ternarium", M::Ternarium, {}, 0 };
} // namespace ArpeggiatorPlayModes
} // namespace KrelixDSP
