#pragma once

#include <cstdint>

// The MIDI 1.0 bytes the kernel, its hand-over and the on-screen keyboard speak.
namespace MidiBytes
{
// Status kinds, the upper four bits of a channel message's first byte.
constexpr uint8_t noteOff = 0x80;
constexpr uint8_t noteOn = 0x90;
constexpr uint8_t controlChange = 0xB0;
constexpr uint8_t channelPressure = 0xD0;
constexpr uint8_t pitchWheel = 0xE0;
// System messages, which no channel message reaches.
constexpr uint8_t firstSystem = 0xF0;

constexpr uint8_t modulationWheel = 1; // controller number

constexpr bool isDataByte(uint8_t byte) noexcept { return (byte & 0x80) == 0; }
} // namespace MidiBytes
