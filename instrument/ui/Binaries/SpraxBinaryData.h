#pragma once

// The instrument's own editor resources compiled into the plug-in: the app logo as SVG text. The
// build writes the definitions from the files beside this header (cmake/EmbedResources.cmake);
// every resource is followed by a zero byte that its size leaves out.
namespace SpraxBinaryData
{
extern const char* SpraxLogo_svg;
extern const int SpraxLogo_svgSize;

// A resource by its symbol's name ("SpraxLogo_svg"): its bytes and size, or null and 0.
const char* getNamedResource(const char* resourceName, int& dataSizeInBytes);
// The file a resource was made from ("SpraxLogo.svg"), or null for an unknown name.
const char* getNamedResourceOriginalFilename(const char* resourceName);
} // namespace SpraxBinaryData
