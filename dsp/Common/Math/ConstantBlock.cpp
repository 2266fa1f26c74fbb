#include "dsp/Common/Math/ConstantBlock.h"

#include "dsp/Common/Math/Vector/WideLoop.h"

namespace KrelixDSP
{
// Asked of hundreds of blocks in every call: built wide where the processor has AVX2. Most
// blocks asked about are held, so each stretch is a plain OR that vectorises; a moving block
// mostly shows itself in the first stretch.
SPRAX_WIDE_LOOP bool isConstantBlock(const float* block, size_t n) noexcept
{
    if (n == 0)
        return false;
    std::uint32_t first;
    std::memcpy(&first, block, sizeof first);
    constexpr size_t stretch = 64;
    size_t i = 0;
    for (; i + stretch <= n; i += stretch)
    {
        std::uint32_t differences = 0;
        for (size_t k = 0; k < stretch; ++k)
        {
            std::uint32_t bits;
            std::memcpy(&bits, block + i + k, sizeof bits);
            differences |= bits ^ first;
        }
        if (differences != 0)
            return false;
    }
    std::uint32_t differences = 0;
    for (; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, block + i, sizeof bits);
        differences |= bits ^ first;
    }
    return differences == 0;
}
} // namespace KrelixDSP
