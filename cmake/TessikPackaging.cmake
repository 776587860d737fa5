# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, and the Debian package CPack builds from it.
#
# The destinations are fixed relative to the prefix rather than taken from GNUInstallDirs: the
# window looks for its help page at <program folder>/../share/tessik/help/, so bin/ and share/
# must stay side by side whatever the prefix.

set(TESSIK_APP_ID org.example.tessik)
set(tessik_packaging_dir ${CMAKE_SOURCE_DIR}/packaging)
# The window names its desktop entry, so a Wayland desktop finds the entry's name and icon.
target_compile_definitions(tessik PRIVATE TESSIK_APP_ID="${TESSIK_APP_ID}" TESSIK_VERSION="${PROJECT_VERSION}")

install(TARGETS tessik tessik-cli RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/help/help1.html DESTINATION share/tessik/help)

# The brush-and-globe icon at every size drawn, under the name the desktop entry gives.
file(GLOB tessik_icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/tessik-*.png)
foreach(icon IN LISTS tessik_icons)
    string(REGEX REPLACE ".*/tessik-([0-9]+)\\.png$" "\\1" size ${icon})
    install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${TESSIK_APP_ID}.png)
endforeach()

install(FILES ${tessik_packaging_dir}/${TESSIK_APP_ID}.desktop DESTINATION share/applications)
# The bash completion of both programs, under each command's name, where bash-completion looks
# for it when that command is first completed.
foreach(command tessik-cli tessik)
    install(FILES ${tessik_packaging_dir}/tessik.bash-completion DESTINATION share/bash-completion/completions
        RENAME ${command})
endforeach()
# The metainfo carries the product page, a build setting of the window.
configure_file(${tessik_packaging_dir}/${TESSIK_APP_ID}.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/packaging/${TESSIK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TESSIK_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# Installs `file` into `destination` compressed as Debian keeps manual pages and changelogs
# (man and the package tools read both), or as it is where gzip is missing. `target` is the
# build target that makes the compressed copy.
find_program(TESSIK_GZIP gzip)
function(tessik_install_compressed target file destination)
    if(NOT TESSIK_GZIP)
        install(FILES ${file} DESTINATION ${destination})
        return()
    endif()
    get_filename_component(name ${file} NAME)
    set(copy ${CMAKE_BINARY_DIR}/compressed/${target}/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
        COMMAND ${TESSIK_GZIP} -9nf ${copy}
        DEPENDS ${file}
        COMMENT "Compressing ${name}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${copy}.gz)
    install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

# The manual pages.
tessik_install_compressed(tessik_man_cli ${CMAKE_SOURCE_DIR}/cli/tessik-cli.1 share/man/man1)
tessik_install_compressed(tessik_man_window ${tessik_packaging_dir}/tessik.1 share/man/man1)

# The licence, the copyright file in Debian's machine-readable format (the MIT text, which
# Debian calls Expat, from LICENSE) and the changelog, where Debian keeps them for a package
# of this name. An install into another prefix gets the same files under share/doc/tessik/.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE tessik_license)
string(FIND "${tessik_license}" "Permission is hereby granted" tessik_permission)
string(SUBSTRING "${tessik_license}" ${tessik_permission} -1 tessik_license)
string(STRIP "${tessik_license}" tessik_license)
# Every line indented by one space, an empty line written as " .".
string(REPLACE "\n\n" "\n.\n" tessik_license "${tessik_license}")
string(REPLACE "\n" "\n " TESSIK_LICENSE_TEXT " ${tessik_license}")
configure_file(${tessik_packaging_dir}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${tessik_packaging_dir}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION share/doc/tessik)
# What lintian is told about the package (see the file).
install(FILES ${tessik_packaging_dir}/lintian-overrides DESTINATION share/lintian/overrides RENAME tessik)
tessik_install_compressed(tessik_changelog ${CMAKE_BINARY_DIR}/packaging/changelog share/doc/tessik)

# The Debian package: tessik_<version>_<architecture>.deb, installed under /usr. Its
# dependencies are the libraries the two programs link (found by dpkg-shlibdeps) plus the
# platform plugins the window loads at run time, which no linker sees. The offscreen platform
# tessik-cli draws metafile text on, and the JPEG reader, come with libqt6gui6.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessik)
set(CPACK_PACKAGE_VENDOR "The Tessik developers")
set(CPACK_PACKAGE_CONTACT "The Tessik developers <${TESSIK_MAIL_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Wrapped as Debian wants a description: CPack indents each line.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tessik turns a picture into a web page drawn in text: every pixel of the\n"
    "scaled picture becomes one or two characters in the pixel's colour, inside a\n"
    "page whose title, background, font, text styles and extra HTML you choose.\n"
    "It reads bitmaps, Windows and enhanced metafiles, icons and cursors, PNG,\n"
    "JPEG, GIF, WebP, TIFF, HEIF (HEIC), AVIF, JPEG XL, TGA, netpbm, XPM, XBM and\n"
    "SVG.\n"
    "\n"
    "The package holds the desktop program tessik and its command-line companion\n"
    "tessik-cli, which makes the same pages for scripts and batches.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSIK_WEB_PAGE}")
# The dependencies are the packages of the libraries the programs link, found by dpkg-shlibdeps.
# On Debian 12 the platform plugins both programs need (xcb for the window, offscreen for
# tessik-cli's metafile text) come with libqt6gui6, and fonts with its fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides them, what is loaded at run time and so is not seen by dpkg-shlibdeps: the toolkit's
# image-format plugins (WebP, TIFF pictures), the libraries of HEIF, AVIF and JPEG XL pictures
# (decoding/formatlibraries.h), which bring their decoders (libde265 for HEIC, dav1d for AVIF),
# and librsvg with cairo, which draw SVG (decoding/svg/rsvglibrary.h).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, libheif1 (>= 1.15), libavif15 (>= 0.11), libjxl0.7, librsvg2-2 (>= 2.52), libcairo2, libglib2.0-0")
# The desktop's opener for Launch Browser and --open, and a font with the symbols a metafile's
# symbol fonts draw.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-symbola")
# Stripped as Debian's own packages are: besides the symbols, the sections no program needs
# (.comment, .note), which CPack's own stripping leaves.
set(CPACK_STRIP_FILES OFF)
find_program(TESSIK_STRIP NAMES strip)
set(TESSIK_STRIP_PROGRAM "${TESSIK_STRIP}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/TessikStripPackage.cmake.in ${CMAKE_BINARY_DIR}/packaging/strip-package.cmake
    @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/strip-package.cmake)
include(CPack)
