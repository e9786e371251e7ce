set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Nothing in a compile command may depend on where the checkout lies, so that all checkouts share one cache.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 ${CCACHE})
endif()

# Thin archives refer to their objects instead of copying them.
set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcsT <TARGET> <OBJECTS>")
set(CMAKE_CXX_ARCHIVE_FINISH "")

if(VELDRANE_LINE_TABLES OR VELDRANE_SANITIZE)
    set(line_tables -g1)
endif()
add_compile_options(${line_tables} -ffile-compilation-dir=. -ffunction-sections -fdata-sections -fno-omit-frame-pointer
    -Wall -Wextra -Wimplicit-fallthrough -Wno-missing-field-initializers -Werror)
# Every file is compiled with the store switch off, and in a store build only the files that read it are told otherwise
# (see cmake/Targets.cmake), so that the store build's other commands are the run build's and come from the cache.
add_compile_definitions(_GLIBCXX_ASSERTIONS VELDRANE_STORE_BUILD=0)

# The linker keeps to the job count of tools/setup.sh: on a busy machine, more threads only wait for each other.
execute_process(COMMAND bash -c "source tools/setup.sh && job_count" WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE jobs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
add_link_options(-fuse-ld=mold -Wl,--gc-sections,--thread-count=${jobs})

if(VELDRANE_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
    add_compile_options(${sanitizers})
    add_link_options(${sanitizers})
endif()

if(VELDRANE_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
