// Reads arbitrary bytes as a pack's information, as the library reads "packInfo.plist".

#include "ui/Preset/PresetParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PresetParser parser;
    const auto document = PresetParser::documentFromText(PresetParser::textFromBytes(data, size));
    const PackInfo info = parser.packInfoFromPlist(document.get());
    if (info.kind != PackInfo::Pack)
        __builtin_trap();
    info.webLink.toString(true);
    return 0;
}
