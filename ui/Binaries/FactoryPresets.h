#pragma once

#include <cstddef>

// The factory preset library embedded in the plug-in: a ZIP archive of the layout
// Presets/<pack>/<files>. Null and 0 when the build embeds none.
namespace FactoryPresets
{
const void* getData() noexcept;
size_t getSize() noexcept;
} // namespace FactoryPresets
