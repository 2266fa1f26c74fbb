#pragma once

#include <cstdio>
#include <cstdlib>

// Construction contracts that no input can break, only a programming error: they stop the
// program with their message in every build type (a plain assert would vanish from release).
namespace KrelixDSP
{
[[noreturn]] inline void failContract(const char* message) noexcept
{
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}
} // namespace KrelixDSP

#define SPRAX_REQUIRE(condition, message)                                                         \
    do                                                                                            \
    {                                                                                             \
        if (!(condition))                                                                         \
            ::KrelixDSP::failContract(message);                                                   \
    } while (false)
