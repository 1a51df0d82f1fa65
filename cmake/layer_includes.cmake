# Each layer's library publishes an include root of its own, holding only that layer's headers,
# so an include from the top of the tree ("engine/pacing.h") compiles only in a target that links
# the layer it names. Nothing sees the whole source tree: a lower layer that includes a higher one
# finds no such file (tests/layers proves it).
#
# The roots are made at configure time in the build tree, from symbolic links to the sources:
#   sondrel_publish_headers(<target> <folder>...)
#       ${PROJECT_BINARY_DIR}/layers/<target>/<folder>/<name>.h -> <source>/<folder>/<name>.h
#       for every header directly in each folder. A folder's own subfolders are not taken: a
#       nested layer (engine/outputs below engine) publishes them from its own target. New
#       headers are picked up by the next build (the list is globbed with CONFIGURE_DEPENDS).
#   sondrel_publish_tree(<target> <folder>...)
#       ${PROJECT_BINARY_DIR}/layers/<target>/<folder> -> <source>/<folder>, the whole folder:
#       for tests/, bench/ and fuzz/, which stand beside the layers and share their helpers.
# A library publishes its root PUBLIC (an interface library INTERFACE), so what links it gets its
# headers and those of the layers it links in turn, and nothing above.

function(_sondrel_include_root target root)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    elseif(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

function(sondrel_publish_headers target)
    set(root ${PROJECT_BINARY_DIR}/layers/${target})
    foreach(folder IN LISTS ARGN)
        set(into ${root}/${folder})
        file(MAKE_DIRECTORY ${into})
        # Links of headers since renamed or removed go first (removing a link leaves its file).
        file(GLOB stale LIST_DIRECTORIES false ${into}/*.h)
        if(stale)
            file(REMOVE ${stale})
        endif()
        file(GLOB headers CONFIGURE_DEPENDS LIST_DIRECTORIES false
             RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        foreach(header IN LISTS headers)
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${into}/${header} SYMBOLIC)
        endforeach()
    endforeach()
    _sondrel_include_root(${target} ${root})
endfunction()

function(sondrel_publish_tree target)
    set(root ${PROJECT_BINARY_DIR}/layers/${target})
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    _sondrel_include_root(${target} ${root})
endfunction()
