# Release builds with GCC optimise across files (link-time optimisation). The work each
# block of audio starts and finishes is spread over many small functions in the signal
# path's files; inlined into one another they cost markedly less, most of all at small
# blocks. The sanitizer and fuzzing builds keep their own flags and compile as they are.
include(CheckIPOSupported)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT FERROVEX_SANITIZE AND NOT FERROVEX_FUZZ)
    check_ipo_supported(RESULT ferrovexCanOptimiseAcrossFiles OUTPUT ferrovexIpoOutput LANGUAGES C CXX)

    if(ferrovexCanOptimiseAcrossFiles)
        set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
        # Inlined at link time, a string conversion of the framework's VST3 SDK draws a
        # false overflow warning; our own code is checked when it is compiled.
        add_link_options($<$<CONFIG:Release>:-Wno-stringop-overflow>)
    else()
        message(STATUS "Link-time optimisation is not available: ${ferrovexIpoOutput}")
    endif()
endif()
