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
    veldrane_store_switch(${folder} ${sources})
endfunction()

# Gives the files that read VELDRANE_STORE_BUILD its value for a store build. No header below the folder may read it:
# the files that include one would not all be told.
function(veldrane_store_switch folder)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${folder}/*.h)
    foreach(file IN LISTS headers ARGN)
        file(STRINGS ${file} reads REGEX "VELDRANE_STORE_BUILD" LIMIT_COUNT 1)
        if(NOT reads)
            continue()
        elseif(file IN_LIST headers)
            message(FATAL_ERROR "${file} reads VELDRANE_STORE_BUILD, which only source files may read.")
        elseif(VELDRANE_STORE_BUILD)
            set_property(SOURCE ${file} APPEND PROPERTY COMPILE_OPTIONS -UVELDRANE_STORE_BUILD -DVELDRANE_STORE_BUILD=1)
        endif()
    endforeach()
endfunction()

# Under the sanitizers, unoptimised code spends most of its time in the checks around each small call. The targets
# named here carry the hottest loops of the tests (the values and tables that everything is made of, the engine that
# lays out, animates and draws every frame, and the sandbox that serves every journey) and are compiled with light
# optimisation there: every check stays, and they run several times faster. The rest stays unoptimised, for the
# debugger and for the build's time.
function(veldrane_optimise_under_sanitizers)
    if(VELDRANE_SANITIZE)
        foreach(target IN LISTS ARGN)
            target_compile_options(${target} PRIVATE -O1)
        endforeach()
    endif()
endfunction()
