# Script mode: writes the bytes of INPUT as a C++ array into OUTPUT.
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DNAMESPACE=<ns> -P EmbedFile.cmake
# The source defines <ns>::data and <ns>::size. Used for data that a build step may generate
# (the framework's binary-data tool wants its inputs present at configure time).
include(${CMAKE_CURRENT_LIST_DIR}/ByteArray.cmake)
sprax_bytes_as_c_array("${INPUT}" bytes)
file(SIZE "${INPUT}" size)
file(WRITE "${OUTPUT}.tmp"
    "#include <cstddef>\n"
    "namespace ${NAMESPACE}\n{\n"
    "extern const unsigned char data[];\n"
    "extern const std::size_t size;\n"
    "const unsigned char data[] = { ${bytes} 0 };\n"
    "const std::size_t size = ${size};\n"
    "}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
