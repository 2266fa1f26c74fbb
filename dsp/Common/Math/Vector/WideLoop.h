#pragma once

// SPRAX_WIDE_LOOP before a function of plain element-wise loops builds it twice, at the baseline
// and with AVX2's twice as wide registers, and the loader picks the form the processor runs.
// Element-wise arithmetic rounds alike at any width, and AVX2 alone brings no FMA that could fuse
// a product into a sum: both forms give the same bits. GCC only: clang names the clones so that
// callers in other files do not link to them, and builds the baseline form alone.
//
// Where SPRAX_WIDE_FORMS is defined, a function with a body of its own for AVX2 is written twice,
// SPRAX_WIDE_FORM before the AVX2 body and SPRAX_BASELINE_FORM before the other, and the loader
// picks one in the same way.
//
// A ThreadSanitizer build has the baseline forms alone: the loader runs the choosing functions
// while it relocates the program, before the sanitizer's runtime has started, and GCC instruments
// them, so every program would crash before main. Both forms give the same bits anyway.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) \
    && !defined(__SANITIZE_THREAD__)
#define SPRAX_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#define SPRAX_WIDE_FORMS
#define SPRAX_WIDE_FORM __attribute__((target("avx2")))
#define SPRAX_BASELINE_FORM __attribute__((target("default")))
#else
#define SPRAX_WIDE_LOOP
#endif
