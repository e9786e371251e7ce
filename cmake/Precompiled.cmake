# The standard library's headers, compiled once for the whole build rather than once for every file that includes
# them. The header that is compiled is the library's own, which lies at the same path in every checkout, so that the
# compiled header comes out the same byte for byte everywhere and the cache shares the files compiled with it between
# checkouts; a header of the project's own would carry its checkout's path. Only the test build uses it: the optimised
# builds still compile each file alone, which keeps a file that leaves out an include it needs from passing unseen.
if(NOT VELDRANE_PRECOMPILE)
    return()
endif()

find_file(VELDRANE_STD_HEADER bits/stdc++.h PATHS ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} NO_DEFAULT_PATH)
if(NOT VELDRANE_STD_HEADER)
    message(FATAL_ERROR "The standard library has no bits/stdc++.h to precompile: configure with VELDRANE_PRECOMPILE=OFF.")
endif()

# The compiler refuses a precompiled header whose language options or definitions differ from the file's, so it is
# compiled with every option and definition that the build gives all files. A target's own definitions may come on
# top: the header does not read them. Thread support is a language option that some libraries ask for, so every file
# has it here.
add_compile_options(-pthread)
set(std_pch ${PROJECT_BINARY_DIR}/std.pch)
get_directory_property(options COMPILE_OPTIONS)
get_directory_property(definitions COMPILE_DEFINITIONS)
list(TRANSFORM definitions PREPEND -D)
separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
add_custom_command(OUTPUT ${std_pch}
    COMMAND ${CMAKE_CXX_COMPILER} ${flags} ${options} ${definitions} -std=c++${CMAKE_CXX_STANDARD}
        -x c++-header -Xclang -emit-pch -Xclang -fno-pch-timestamp -MD -MF ${std_pch}.d -MT ${std_pch}
        -o ${std_pch} ${VELDRANE_STD_HEADER}
    DEPENDS ${VELDRANE_STD_HEADER} DEPFILE ${std_pch}.d
    COMMENT "Precompiling the standard library's headers" VERBATIM)
add_custom_target(std_pch DEPENDS ${std_pch})
add_compile_options(-include-pch ${std_pch})

# SDL's flags ask for an older X/Open level, which the C library's headers raise again in C++ in any case. With the
# header compiled first, the request would come after the library's own definition and only redefine it.
get_target_property(sdl_options PkgConfig::sdl INTERFACE_COMPILE_OPTIONS)
list(FILTER sdl_options EXCLUDE REGEX "^-D_XOPEN_SOURCE(=|$)")
set_target_properties(PkgConfig::sdl PROPERTIES INTERFACE_COMPILE_OPTIONS "${sdl_options}")

# The cache takes a file compiled with a precompiled header only if told that it may leave the header's definitions
# and time macros unchecked. The header comes from the options and the library headers that the file's own key holds.
if(CCACHE)
    list(INSERT CMAKE_CXX_COMPILER_LAUNCHER 1 CCACHE_SLOPPINESS=pch_defines,time_macros)
endif()

# Every target that compiles waits for the header; its files' dependency lists name the headers it was made of, so
# that a change to any of them compiles both again.
function(veldrane_precompiled_header_first)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
                add_dependencies(${target} std_pch)
            endif()
        endforeach()
        get_directory_property(below DIRECTORY ${folder} SUBDIRECTORIES)
        list(APPEND folders ${below})
    endwhile()
endfunction()
