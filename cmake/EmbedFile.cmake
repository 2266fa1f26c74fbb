# Script mode: writes the bytes of INPUT as a C++ array into OUTPUT.
#   cmake -DINPUT=<file> -DOUTPUT=<source> -DNAMESPACE=<ns> -P EmbedFile.cmake
# The source defines <ns>::data and <ns>::size. Used for data that a build step may generate
# (the framework's binary-data tool wants its inputs present at configure time).
file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
    "#include <cstddef>\n"
    "namespace ${NAMESPACE}\n{\n"
    "extern const unsigned char data[];\n"
    "extern const std::size_t size;\n"
    "const unsigned char data[] = { ${bytes} 0 };\n"
    "const std::size_t size = ${size};\n"
    "}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
