#pragma once

#include "dsp/Common/ProcessBlock/Sync/ArpeggiatorPlayMode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The order every play mode plays two chords in, shared by the arpeggiator's tests and the arp
// stage's: the sequence read straight from the arpeggiator and the notes heard through the
// stage's clock must agree with the same expectations.
namespace PlayModeOrders
{
using Numbers = std::vector<uint32_t>;

// All 26 play modes in one list; the instrument itself offers only five.
inline const KrelixDSP::ArpeggiatorPlayModeList allModes {
    KrelixDSP::ArpeggiatorPlayModes::Normal,     KrelixDSP::ArpeggiatorPlayModes::Reversed,
    KrelixDSP::ArpeggiatorPlayModes::Up,         KrelixDSP::ArpeggiatorPlayModes::Down,
    KrelixDSP::ArpeggiatorPlayModes::UpAndDown,  KrelixDSP::ArpeggiatorPlayModes::DownAndUp,
    KrelixDSP::ArpeggiatorPlayModes::Walk,       KrelixDSP::ArpeggiatorPlayModes::Climb,
    KrelixDSP::ArpeggiatorPlayModes::Converge,   KrelixDSP::ArpeggiatorPlayModes::Diverge,
    KrelixDSP::ArpeggiatorPlayModes::ConDiverge, KrelixDSP::ArpeggiatorPlayModes::Random,
    KrelixDSP::ArpeggiatorPlayModes::RandomOther, KrelixDSP::ArpeggiatorPlayModes::RandomOnce,
    KrelixDSP::ArpeggiatorPlayModes::Pinky,      KrelixDSP::ArpeggiatorPlayModes::Thumb,
    KrelixDSP::ArpeggiatorPlayModes::Trance3,    KrelixDSP::ArpeggiatorPlayModes::Trance4,
    KrelixDSP::ArpeggiatorPlayModes::Trance3Up,  KrelixDSP::ArpeggiatorPlayModes::Trance4Up,
    KrelixDSP::ArpeggiatorPlayModes::Zarelline,  KrelixDSP::ArpeggiatorPlayModes::Brixomatic,
    KrelixDSP::ArpeggiatorPlayModes::Continue,   KrelixDSP::ArpeggiatorPlayModes::Quorvel,
    KrelixDSP::ArpeggiatorPlayModes::Gratitude,  KrelixDSP::ArpeggiatorPlayModes::Ternarium,
};

// The index of a play mode in allModes, by its name.
inline uint32_t indexOf(const std::string& name)
{
    for (size_t i = 0; i < allModes.size(); ++i)
        if (allModes[i].name == name)
            return (uint32_t) i;
    ADD_FAILURE() << "no play mode " << name;
    return 0;
}

// Indices into notes, as note numbers.
inline Numbers pick(const Numbers& notes, const std::vector<int>& indices)
{
    Numbers out;
    for (int i : indices)
        out.push_back(notes[(size_t) i]);
    return out;
}

// The two chords, in the order they are played and ascending.
inline const Numbers three { 64, 60, 67 }, threeUp { 60, 64, 67 };
inline const Numbers six { 62, 69, 60, 65, 64, 67 }, sixUp { 60, 62, 64, 65, 67, 69 };

struct OrderCase
{
    const char* mode;
    std::vector<int> three, six;
};

// One pass of every play mode but the random ones, as indices into the ascending notes;
// "Normal" and "Reversed" index the played order instead.
inline const std::vector<OrderCase> orderCases = {
    { "Normal", { 0, 1, 2 }, { 0, 1, 2, 3, 4, 5 } },
    { "Reversed", { 2, 1, 0 }, { 5, 4, 3, 2, 1, 0 } },
    { "Up", { 0, 1, 2 }, { 0, 1, 2, 3, 4, 5 } },
    { "Down", { 2, 1, 0 }, { 5, 4, 3, 2, 1, 0 } },
    { "Up & Down", { 0, 1, 2, 1 }, { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1 } },
    { "Down & Up", { 2, 1, 0, 1 }, { 5, 4, 3, 2, 1, 0, 1, 2, 3, 4 } },
    { "Walk Up", { 0, 2 }, { 0, 2, 1, 3, 2, 4, 3, 5 } },
    { "Climb Up", { 0, 1, 2 }, { 0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5 } },
    { "Converge", { 0, 2, 1 }, { 0, 5, 1, 4, 2, 3 } },
    { "Diverge", { 1, 2, 0 }, { 3, 2, 4, 1, 5, 0 } },
    { "Converge & Diverge", { 0, 2, 1, 2 }, { 0, 5, 1, 4, 2, 3, 2, 4, 1, 5 } },
    { "Pinky", { 0, 2, 1, 2 }, { 0, 5, 1, 5, 2, 5, 3, 5, 4, 5 } },
    { "Thumb", { 0, 1, 0, 2 }, { 0, 1, 0, 2, 0, 3, 0, 4, 0, 5 } },
    { "Trance 3", { 0, 1, 2 }, { 0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 1, 5 } },
    { "Trance 4", { 0, 1, 2 }, { 0, 1, 2, 3, 0, 1, 2, 4, 0, 1, 2, 5 } },
    { "Trance 3 Up", { 0, 1, 2 }, { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5 } },
    { "Trance 4 Up", { 0, 1, 2 }, { 0, 2, 3, 4, 0, 4, 5 } },
    { "Zarelline", { 2, 2, 1, 0 }, { 2, 3, 1, 0, 3, 4, 2, 1, 4, 5, 3, 2 } },
    { "Brixomatic", { 0, 1, 0, 1 }, { 0, 1, 0, 1, 3, 1, 4, 2, 5, 3 } },
    { "Continue", { 0, 2 }, { 0, 2, 4, 1, 3, 5 } },
    { "Quorvel", { 0, 2 }, { 0, 5, 2, 5, 1, 5, 3, 5, 2, 5, 4, 5, 3, 5 } },
    { "Gratitude", { 1 }, { 1, 3, 4, 1, 2, 0, 2, 4, 5, 2, 3, 1, 3, 5 } },
    { "Ternarium", { 0, 1 }, { 0, 1, 4, 3, 2, 4, 1, 2, 5, 4, 3, 5, 2, 3 } },
};

// One pass of a case over the six-note chord or the three-note one, as note numbers.
inline Numbers expectedPass(const OrderCase& c, bool sixNotes)
{
    const bool played = std::string(c.mode) == "Normal" || std::string(c.mode) == "Reversed";
    const Numbers& notes = played ? (sixNotes ? six : three) : (sixNotes ? sixUp : threeUp);
    return pick(notes, sixNotes ? c.six : c.three);
}
} // namespace PlayModeOrders
