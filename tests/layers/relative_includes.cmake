# Fails, naming each, when a source under ROOT's folders DIRS (a ;-list) includes a header by a
# path relative to itself ("../session/x.h", "./x.h"). Such an include finds a header beside or
# above the file whatever the target links, so it would pass by the layer wall that the include
# roots build; every header is named from the top of the tree instead.
#   cmake -DROOT=<dir> -DDIRS=<a;b> -P relative_includes.cmake
set(found "")
foreach(dir IN LISTS DIRS)
    file(GLOB_RECURSE sources LIST_DIRECTORIES false
         "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.cc")
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]\\.\\.?/")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name "${ROOT}" "${source}")
            string(STRIP "${line}" line)
            string(APPEND found "  ${name}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "relative include (name the header from the top of the tree):\n${found}")
endif()
message(STATUS "no relative include")
