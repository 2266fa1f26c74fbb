# sprax_bytes_as_c_array(<file> <out-var>): the file's bytes as "0x.., 0x.., " for a C++ array.
function(sprax_bytes_as_c_array path out)
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
