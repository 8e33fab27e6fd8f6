# Run by the test "juce-patches" (cmake -P): each patch in cmake/juce-patches/ still
# applies to the installed framework, and the VST3 target compiles the framework's
# wrapper from the patched copy, with the copy's headers found first. A framework update
# that made a patch fail or a change to the build that bypassed the copy fails here.
#
# Takes -DJUCE_MODULES_DIR, -DPATCHES_DIR, -DPATCHED_DIR, -DPATCH_PROGRAM,
# -DCOMPILE_COMMANDS (the build's compile_commands.json) and -DTARGET (e.g. Ferrovex_VST3).

file(GLOB patches "${PATCHES_DIR}/*.patch")
list(SORT patches)

if(NOT patches)
    message(FATAL_ERROR "no patches in ${PATCHES_DIR}")
endif()

set(failures "")

foreach(patch IN LISTS patches)
    execute_process(
        COMMAND "${PATCH_PROGRAM}" --dry-run -p1 --batch --forward --fuzz=0
                --directory "${JUCE_MODULES_DIR}" --input "${patch}"
        RESULT_VARIABLE failed
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if(failed)
        string(APPEND failures "${patch} no longer applies to ${JUCE_MODULES_DIR}:\n${output}\n")
    else()
        message(STATUS "applies: ${patch}")
    endif()
endforeach()

# The wrapper's source, compiled for the target from the copy.
set(wrapper "${PATCHED_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(found FALSE)

foreach(index RANGE ${last})
    string(JSON file GET "${commands}" ${index} file)
    string(JSON command GET "${commands}" ${index} command)

    if(NOT command MATCHES "/${TARGET}\\.dir/" OR NOT file MATCHES "juce_audio_plugin_client_VST3\\.cpp$")
        continue()
    endif()

    if(NOT file STREQUAL wrapper)
        string(APPEND failures "${TARGET} compiles the wrapper from ${file}, not from the patched copy ${wrapper}\n")
        continue()
    endif()

    string(FIND "${command}" "-I${PATCHED_DIR} " copyAt)
    string(FIND "${command}" "-I${JUCE_MODULES_DIR} " frameworkAt)
    string(FIND "${command}" "-isystem ${JUCE_MODULES_DIR} " frameworkAsSystemAt)

    if(copyAt EQUAL -1
       OR (NOT frameworkAt EQUAL -1 AND frameworkAt LESS copyAt)
       OR (NOT frameworkAsSystemAt EQUAL -1 AND frameworkAsSystemAt LESS copyAt))
        string(APPEND failures "${TARGET} does not find the patched headers in ${PATCHED_DIR} before the framework's\n")
    else()
        set(found TRUE)
        message(STATUS "${TARGET} compiles ${wrapper}")
    endif()
endforeach()

if(NOT found)
    string(APPEND failures "no compilation of ${wrapper} for ${TARGET} in ${COMPILE_COMMANDS}\n")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
