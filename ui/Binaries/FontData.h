#pragma once

// Binary resources compiled into the plug-in.
namespace FontData
{
// The image of the user presets' folder (PNG).
extern const char* USER_png;
extern const int USER_pngSize;
} // namespace FontData
