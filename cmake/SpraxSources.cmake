# Sources are globbed per folder so that a new class is one new .h/.cpp pair and nothing else.
# CONFIGURE_DEPENDS makes the build notice added or removed files.

# sprax_glob_sources(<out-var> <dir>... [EXCLUDE <dir>...])
function(sprax_glob_sources out)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    set(found "")
    foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
        file(GLOB_RECURSE files CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
        list(APPEND found ${files})
    endforeach()
    foreach(dir IN LISTS ARG_EXCLUDE)
        list(FILTER found EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/")
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
