# Small fixes to the framework's plug-in wrappers that cannot wait for a framework update.
# Each is a patch in cmake/juce-patches/ (paths below the modules folder, applied with
# -p1, in the order of their names) that begins with a paragraph saying why. At configure
# time the framework's modules that the patches touch are copied into the build folder
# and patched there: the installed framework is never changed. A plug-in format target
# handed to ferrovex_compile_with_patched_juce() compiles its wrapper from the copy and
# finds the copies' headers before the framework's own. A patch that no longer applies
# stops the configuration, naming it; the test "juce-patches" checks the same against the
# installed framework, which a system update may have changed since, and that the
# wrapper is compiled from the copy. Adding a fix is adding a patch file.

set(FERROVEX_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set(FERROVEX_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
find_program(FERROVEX_PATCH_PROGRAM patch REQUIRED)

file(GLOB FERROVEX_JUCE_PATCHES CONFIGURE_DEPENDS "${FERROVEX_JUCE_PATCHES_DIR}/*.patch")
list(SORT FERROVEX_JUCE_PATCHES)

# The files a patch changes, as paths below the modules folder.
function(_ferrovex_files_changed_by patch result)
    file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
    list(TRANSFORM targets REPLACE "^\\+\\+\\+ b/([^\t\r]+).*$" "\\1")
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Copies the modules the patches touch and applies the patches to the copies; done
# again only when a patch or a file it changes is different from the last time.
function(_ferrovex_patch_juce_modules)
    set(modules)
    set(fingerprint "")

    foreach(patch IN LISTS FERROVEX_JUCE_PATCHES)
        file(SHA256 "${patch}" hash)
        string(APPEND fingerprint "${patch} ${hash}\n")
        _ferrovex_files_changed_by("${patch}" files)

        foreach(file IN LISTS files)
            string(REGEX MATCH "^[^/]+" module "${file}")
            list(APPEND modules "${module}")
            file(SHA256 "${JUCE_MODULES_DIR}/${file}" hash)
            string(APPEND fingerprint "${file} ${hash}\n")
            # A framework update reconfigures, so that the patches meet the new files.
            set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${JUCE_MODULES_DIR}/${file}")
        endforeach()
    endforeach()

    list(REMOVE_DUPLICATES modules)
    set(stamp "${FERROVEX_PATCHED_JUCE_DIR}/patches-applied")

    if(EXISTS "${stamp}")
        file(READ "${stamp}" applied)
        if(applied STREQUAL fingerprint)
            return()
        endif()
    endif()

    file(REMOVE_RECURSE "${FERROVEX_PATCHED_JUCE_DIR}")
    file(MAKE_DIRECTORY "${FERROVEX_PATCHED_JUCE_DIR}")

    foreach(module IN LISTS modules)
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${FERROVEX_PATCHED_JUCE_DIR}")
    endforeach()

    foreach(patch IN LISTS FERROVEX_JUCE_PATCHES)
        execute_process(
            COMMAND "${FERROVEX_PATCH_PROGRAM}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- --directory "${FERROVEX_PATCHED_JUCE_DIR}" --input "${patch}"
            RESULT_VARIABLE failed
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(failed)
            file(REMOVE_RECURSE "${FERROVEX_PATCHED_JUCE_DIR}")
            message(FATAL_ERROR "The framework patch ${patch} no longer applies to the framework in "
                "${JUCE_MODULES_DIR}: check whether the framework now fixes what it fixes (then delete "
                "it) or make it again against the new files.\n${output}")
        endif()
    endforeach()

    file(WRITE "${stamp}" "${fingerprint}")
endfunction()

_ferrovex_patch_juce_modules()

# Makes a plug-in format target (e.g. Ferrovex_VST3) compile the framework's wrapper for
# its format (the interface library juce_audio_plugin_client_VST3 for it) from the
# patched copy, and find the patched modules' headers before the framework's own. Other
# targets that link the same wrapper library keep the framework's files.
function(ferrovex_compile_with_patched_juce format_target wrapper_library)
    get_target_property(redirected ${wrapper_library} FERROVEX_PATCHED_JUCE_REDIRECTED)

    if(NOT redirected)
        get_target_property(sources ${wrapper_library} INTERFACE_SOURCES)
        set(chosen)

        foreach(source IN LISTS sources)
            string(REPLACE "${JUCE_MODULES_DIR}/" "${FERROVEX_PATCHED_JUCE_DIR}/" copy "${source}")
            if(EXISTS "${copy}")
                list(APPEND chosen "$<IF:$<BOOL:$<TARGET_PROPERTY:FERROVEX_PATCHED_JUCE>>,${copy},${source}>")
            else()
                list(APPEND chosen "${source}")
            endif()
        endforeach()

        set_target_properties(${wrapper_library} PROPERTIES
            INTERFACE_SOURCES "${chosen}"
            FERROVEX_PATCHED_JUCE_REDIRECTED ON)
    endif()

    set_target_properties(${format_target} PROPERTIES FERROVEX_PATCHED_JUCE ON)
    # Not a system folder: those are searched after the framework's own -I folder.
    target_include_directories(${format_target} BEFORE PRIVATE "${FERROVEX_PATCHED_JUCE_DIR}")
endfunction()
