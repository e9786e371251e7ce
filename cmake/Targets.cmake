# A static library of every source file below a folder, so that adding a file touches no list.
function(veldrane_library name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    # A store build has no developer tools: not their code, nor any trace of it.
    if(VELDRANE_STORE_BUILD)
        list(FILTER sources EXCLUDE REGEX "/${folder}/(.+/)?devtools/")
    endif()
    if(NOT sources)
        set(sources ${PROJECT_BINARY_DIR}/empty.cpp)
        file(CONFIGURE OUTPUT ${sources} CONTENT "")
    endif()
    add_library(${name} STATIC ${sources})
endfunction()
