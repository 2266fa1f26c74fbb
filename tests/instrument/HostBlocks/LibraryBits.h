#pragma once

#include "dsp/Common/Math/Vector/VectorKernels.h"
#include "support/HostSession.h"
#include "support/SoundHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The bits every factory patch plays its phrase with, on the AVX2 vector set: a change meant to
// leave the sound as it is (a faster path) must leave these. The transcendental kernels round
// differently on each set, so another set is not compared. SPRAX_PRINT_HASHES=1 prints the
// table afresh for a change that alters the sound on purpose.
inline uint64_t hashOf(const StereoRender& render)
{
    SoundHash hash;
    hash.add(render.left);
    hash.add(render.right);
    return hash.value;
}

const std::map<std::string, uint64_t>& recordedLibraryBits();

// The patches: the start-up sound of a fresh instance (empty name), the library's "DEFAULT" and
// every preset the plug-in ships.
std::vector<std::string> libraryPatches();
// A patch's name as a test's: letters and digits, the start-up sound "StartUpSound".
std::string testName(const std::string& patch);
// C3 alone, then C4-E4-G4, then the release, at velocity 100; `scale` shortens it for CI (the
// recorded bits are those of 0.15).
Phrase notesPhrase(double scale);

inline void checkRecordedBits(const std::string& patch, const StereoRender& render)
{
    const uint64_t hash = hashOf(render);
    if (std::getenv("SPRAX_PRINT_HASHES") != nullptr)
        std::printf("    { \"%s\", 0x%016llx },\n", patch.c_str(), (unsigned long long) hash);
    if (std::strcmp(VectorKernels::active().name, "avx2") != 0)
        return;
    const auto recorded = recordedLibraryBits().find(patch);
    ASSERT_NE(recorded, recordedLibraryBits().end()) << patch << " has no recorded bits";
    EXPECT_EQ(hash, recorded->second) << patch << " plays other bits than recorded";
}
