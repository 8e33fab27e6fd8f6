# Installing and the Debian package. `cmake --install` puts everything where Linux hosts
# and desktops look for it below the prefix; `cpack -G DEB` in a Release build folder
# makes ferrovex_<version>_amd64.deb from the same rules, with the prefix /usr (see
# scripts/package.sh). The package's Depends come from the binaries' shared libraries.

set(package_build_dir "${CMAKE_BINARY_DIR}/packaging")

# Installing copies what was built; scripts/package.sh builds just what the package holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The plug-in bundles, as the framework's targets made them.
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Ferrovex_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>" DESTINATION lib/vst3)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Ferrovex_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>" DESTINATION lib/lv2)
install(TARGETS Ferrovex_Standalone ferrovex-render RUNTIME DESTINATION bin)
# A stripped install (the package's) strips the plug-ins' libraries as well as the programs.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE plugin_libraries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/Ferrovex.vst3/*.so\"
                                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/Ferrovex.lv2/*.so\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${plugin_libraries} COMMAND_ERROR_IS_FATAL ANY)
    endif()")

# The factory presets: the plug-in's own files, which it copies into each user's preset
# folder, and the forms the hosts' preset menus read.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/presets/" DESTINATION share/ferrovex/presets FILES_MATCHING PATTERN "*.fvxp")
install(DIRECTORY "${FERROVEX_HOST_PRESETS_DIR}/vst3/" DESTINATION share/vst3/presets/Quillon/Ferrovex)
install(DIRECTORY "${FERROVEX_HOST_PRESETS_DIR}/lv2/Ferrovex-presets.lv2" DESTINATION lib/lv2)

# The stand-alone program on the desktop: its launcher, and the maker's mark, white on
# the editor's background, as its icon.
file(READ "${PROJECT_SOURCE_DIR}/Resources/QL_Icon.svg" mark)
string(REGEX MATCH "viewBox=\"[^\"]*\"" mark_view_box "${mark}")
string(REGEX REPLACE "^.*<svg[^>]*>" "" mark_shapes "${mark}")
string(REGEX REPLACE "</svg>[^<]*$" "" mark_shapes "${mark_shapes}")
set(icon "${package_build_dir}/ferrovex.svg")
file(WRITE "${icon}"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
    "  <rect width=\"256\" height=\"256\" rx=\"48\" fill=\"#191919\"/>\n"
    "  <svg x=\"32\" y=\"32\" width=\"192\" height=\"192\" ${mark_view_box}>${mark_shapes}</svg>\n"
    "</svg>\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/Resources/QL_Icon.svg")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/ferrovex.desktop" DESTINATION share/applications)
install(FILES "${icon}" DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages: ferrovex-render's made from its own --help, so the two never disagree.
# Debian keeps manual pages and the changelog compressed, without time stamps.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(render_manual "${package_build_dir}/ferrovex-render.1")
set(program_manual "${package_build_dir}/Ferrovex.1")
set(changelog "${package_build_dir}/changelog")
add_custom_command(
    OUTPUT "${render_manual}.gz" "${program_manual}.gz" "${changelog}.gz"
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            "--name=render audio offline through the Ferrovex plug-in or another VST3 or LV2"
            --output=${render_manual} $<TARGET_FILE:ferrovex-render>
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/packaging/Ferrovex.1" "${program_manual}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/packaging/changelog" "${changelog}"
    COMMAND "${GZIP}" -9nf "${render_manual}" "${program_manual}" "${changelog}"
    DEPENDS ferrovex-render "${PROJECT_SOURCE_DIR}/packaging/Ferrovex.1" "${PROJECT_SOURCE_DIR}/packaging/changelog"
    COMMENT "Writing the manual pages and the changelog for the package"
    VERBATIM)
add_custom_target(FerrovexPackageDocuments ALL DEPENDS "${render_manual}.gz" "${program_manual}.gz" "${changelog}.gz")
install(FILES "${render_manual}.gz" "${program_manual}.gz" DESTINATION share/man/man1)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${changelog}.gz" DESTINATION share/doc/ferrovex)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferrovex)
set(CPACK_PACKAGE_VENDOR Quillon)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillon <packages@quillon.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://quillon.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The framework opens the X11 libraries only when a window is shown, so dpkg-shlibdeps
# cannot see them: the editor and the stand-alone program need them, the renderer not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "stereo delay effect plug-in (VST3, LV2 and stand-alone)
Ferrovex is a stereo delay with two feedback lines, each with damping
and a saturator, routed in seven ways, followed by a distortion stage
with four curves, a master gain, a high-pass and a dry/wet mix.
Envelope followers and LFOs can move the time and the feedback of
either line.
.
This package holds the VST3 and LV2 plug-ins, a stand-alone program,
the ferrovex-render command that renders audio files through a
plug-in offline, and the factory presets, for the plug-in's own preset
bar and for the preset menus of VST3 and LV2 hosts.")
include(CPack)
