# Run by the test "juce-patches" (cmake -P): the patches in cmake/juce-patches/ still
# apply, in order, to the installed framework's files, and each plug-in format target
# compiles the framework's wrapper for its format from the patched copy, with the copy's
# headers found first. A framework update that made a patch fail, or a change to the
# build that bypassed the copy, fails here.
#
# Takes -DJUCE_MODULES_DIR, -DPATCHES_DIR, -DPATCHED_DIR, -DPATCH_PROGRAM, -DWORK_DIR
# (a scratch folder), -DCOMPILE_COMMANDS (the build's compile_commands.json) and
# -DTARGETS (e.g. "Ferrovex_VST3,Ferrovex_LV2": the wrapper's format is what follows
# the last underscore).

file(GLOB patches "${PATCHES_DIR}/*.patch")
list(SORT patches)

if(NOT patches)
    message(FATAL_ERROR "no patches in ${PATCHES_DIR}")
endif()

set(failures "")

# The framework's files that the patches change, copied afresh, then patched in order.
file(REMOVE_RECURSE "${WORK_DIR}")

foreach(patch IN LISTS patches)
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
    list(TRANSFORM targets REPLACE "^\\+\\+\\+ b/([^\t\r]+).*$" "\\1")

    foreach(target IN LISTS targets)
        if(NOT EXISTS "${WORK_DIR}/${target}")
            get_filename_component(folder "${WORK_DIR}/${target}" DIRECTORY)
            file(COPY "${JUCE_MODULES_DIR}/${target}" DESTINATION "${folder}")
        endif()
    endforeach()

    execute_process(
        COMMAND "${PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch --reject-file=-
                --directory "${WORK_DIR}" --input "${patch}"
        RESULT_VARIABLE failed
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if(failed)
        string(APPEND failures "${patch} no longer applies to ${JUCE_MODULES_DIR}:\n${output}\n")
    else()
        message(STATUS "applies: ${patch}")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")

file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")

string(REPLACE "," ";" targets "${TARGETS}")

foreach(target IN LISTS targets)
    string(REGEX MATCH "[^_]+$" format "${target}")
    set(wrapper "${PATCHED_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_${format}.cpp")
    set(found FALSE)

    foreach(index RANGE ${last})
        string(JSON file GET "${commands}" ${index} file)
        string(JSON command GET "${commands}" ${index} command)

        if(NOT command MATCHES "/${target}\\.dir/" OR NOT file MATCHES "juce_audio_plugin_client_${format}\\.cpp$")
            continue()
        endif()

        if(NOT file STREQUAL wrapper)
            string(APPEND failures "${target} compiles the wrapper from ${file}, not from the patched copy ${wrapper}\n")
            continue()
        endif()

        string(FIND "${command}" "-I${PATCHED_DIR} " copyAt)
        string(FIND "${command}" "-I${JUCE_MODULES_DIR} " frameworkAt)
        string(FIND "${command}" "-isystem ${JUCE_MODULES_DIR} " frameworkAsSystemAt)

        if(copyAt EQUAL -1
           OR (NOT frameworkAt EQUAL -1 AND frameworkAt LESS copyAt)
           OR (NOT frameworkAsSystemAt EQUAL -1 AND frameworkAsSystemAt LESS copyAt))
            string(APPEND failures "${target} does not find the patched headers in ${PATCHED_DIR} before the framework's\n")
        else()
            set(found TRUE)
            message(STATUS "${target} compiles ${wrapper}")
        endif()
    endforeach()

    if(NOT found)
        string(APPEND failures "no compilation of ${wrapper} for ${target} in ${COMPILE_COMMANDS}\n")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
