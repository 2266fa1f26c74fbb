#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

// Signals for the effect and filter tests; free of the test framework, so the benchmarks feed the
// same noise.

// Uniform white noise in [-level, level]; the same seed gives the same samples on every run.
inline std::vector<float> noise(size_t n, unsigned seed, float level = 0.5f)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> d(-level, level);
    std::vector<float> s(n);
    for (float& v : s)
        v = d(generator);
    return s;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Runs the samples from `from` up to `to` (0: the end) of both channels through an effect that
// processes one channel per call, in blocks of `block`, channel 0 first as the kernel does.
template <class Effect, class Parameters>
void processInBlocks(Effect& effect, Stereo& signal, const Parameters& parameters, size_t block, size_t from = 0,
                     size_t to = 0)
{
    const size_t end = to ? to : signal.left.size();
    for (size_t s = from; s < end; s += block)
    {
        const unsigned long n = (unsigned long) std::min(block, end - s);
        effect.process(signal.left.data() + s, n, 0, parameters);
        effect.process(signal.right.data() + s, n, 1, parameters);
    }
}
