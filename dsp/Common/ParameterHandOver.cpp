/*
 * Keeps one latest float per parameter id and one dirty bit per id, packed 64 to a word. post
 * stores the value then sets its bit, record stores only the value, and hasPending scans the
 * words.
 */
#include "dsp/Common/ParameterHandOver.h"

void ParameterHandOver::resize(size_t ids)
{
    idCount = ids;
    // Rounds up: 130 ids need 3 words.
    wordCount = (ids + 63) / 64;
    values.reset(new std::atomic<float>[ids]);
    dirty.reset(new std::atomic<uint64_t>[wordCount]);
    for (size_t i = 0; i < ids; ++i)
        values[i].store(0.0f, std::memory_order_relaxed);
    for (size_t w = 0; w < wordCount; ++w)
        dirty[w].store(0, std::memory_order_relaxed);
}

bool ParameterHandOver::post(int32_t id, float value) noexcept
{
    if (id < 0 || (size_t) id >= idCount)
        return false;
    values[(size_t) id].store(value, std::memory_order_relaxed);
    // The bit is set after the value, with release, so a drain that sees it reads this value or a
    // later one.
    dirty[(size_t) id / 64].fetch_or(uint64_t { 1 } << ((size_t) id % 64), std::memory_order_release);
    return true;
}

void ParameterHandOver::record(int32_t id, float value) noexcept
{
    if (id >= 0 && (size_t) id < idCount)
        values[(size_t) id].store(value, std::memory_order_relaxed);
}

bool ParameterHandOver::hasPending() const noexcept
{
    for (size_t w = 0; w < wordCount; ++w)
        if (dirty[w].load(std::memory_order_relaxed) != 0)
            return true;
    return false;
}
