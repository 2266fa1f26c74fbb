#pragma once

// The editor's resources compiled into the plug-in: the Oswald typeface in four weights, the
// maker's logo and the help icon as SVG text, and the user presets' folder image as PNG. The build
// writes the definitions from the files beside this header (cmake/EmbedResources.cmake) and fails
// when one of them is missing. Every resource is followed by a zero byte that its size leaves out,
// so an SVG can be read as zero-terminated text.
namespace FontData
{
extern const char* KRELIX_svg;
extern const int KRELIX_svgSize;
extern const char* USER_png;
extern const int USER_pngSize;
extern const char* OswaldBold_ttf;
extern const int OswaldBold_ttfSize;
extern const char* OswaldExtraLight_ttf;
extern const int OswaldExtraLight_ttfSize;
extern const char* OswaldLight_ttf;
extern const int OswaldLight_ttfSize;
extern const char* OswaldRegular_ttf;
extern const int OswaldRegular_ttfSize;
extern const char* HELP_svg;
extern const int HELP_svgSize;

// A resource by its symbol's name ("OswaldBold_ttf"): its bytes and size, or null and 0.
const char* getNamedResource(const char* resourceName, int& dataSizeInBytes);
// The file a resource was made from ("Oswald-Bold.ttf"), or null for an unknown name.
const char* getNamedResourceOriginalFilename(const char* resourceName);
} // namespace FontData
