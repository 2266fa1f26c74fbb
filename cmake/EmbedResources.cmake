# Script mode: writes the named resources of INPUTS (file paths separated by "|") into OUTPUT, a
# source that defines what HEADER declares in NAMESPACE: for each file a symbol named after the
# file ("Oswald-Bold.ttf" gives <ns>::OswaldBold_ttf and <ns>::OswaldBold_ttfSize), its bytes
# followed by a zero byte, and the lookups getNamedResource and getNamedResourceOriginalFilename.
#   cmake -DINPUTS=<a|b|...> -DOUTPUT=<source> -DNAMESPACE=<ns> -DHEADER=<include> -P EmbedResources.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ByteArray.cmake)
string(REPLACE "|" ";" inputs "${INPUTS}")

set(arrays "")
set(symbols "")
set(table "")
foreach(input IN LISTS inputs)
    get_filename_component(filename "${input}" NAME)
    string(REPLACE "." "_" symbol "${filename}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" symbol "${symbol}")
    sprax_bytes_as_c_array("${input}" bytes)
    file(SIZE "${input}" size)
    string(APPEND arrays "const unsigned char ${symbol}Data[] = { ${bytes} 0 };\n")
    string(APPEND symbols "const char* ${symbol} = reinterpret_cast<const char*>(${symbol}Data);\n"
                          "const int ${symbol}Size = ${size};\n")
    string(APPEND table "    { \"${symbol}\", \"${filename}\", &${symbol}, &${symbol}Size },\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
    "#include \"${HEADER}\"\n\n#include <cstring>\n\n"
    "namespace ${NAMESPACE}\n{\nnamespace\n{\n${arrays}}\n\n${symbols}\n"
    "namespace\n{\nstruct Resource\n{\n    const char* name;\n    const char* filename;\n"
    "    const char* const* data;\n    const int* size;\n};\n\n"
    "const Resource resources[] = {\n${table}};\n\n"
    "const Resource* find(const char* name)\n{\n"
    "    for (const Resource& resource : resources)\n"
    "        if (name != nullptr && std::strcmp(resource.name, name) == 0)\n"
    "            return &resource;\n"
    "    return nullptr;\n}\n}\n\n"
    "const char* getNamedResource(const char* name, int& dataSizeInBytes)\n{\n"
    "    const Resource* resource = find(name);\n"
    "    dataSizeInBytes = resource != nullptr ? *resource->size : 0;\n"
    "    return resource != nullptr ? *resource->data : nullptr;\n}\n\n"
    "const char* getNamedResourceOriginalFilename(const char* name)\n{\n"
    "    const Resource* resource = find(name);\n"
    "    return resource != nullptr ? resource->filename : nullptr;\n}\n"
    "}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
