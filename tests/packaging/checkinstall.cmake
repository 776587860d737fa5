# SPDX-License-Identifier: MIT
# Installs the build folder BUILD_DIR into the scratch prefix PREFIX and checks the tree a user
# gets: both programs, the help page where the window looks for it, the icon at every size
# (each PNG really that size), the desktop entry, the metainfo and the manual page.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install into ${PREFIX} failed: ${result}")
endif()

set(expected
    bin/tessik
    bin/tessik-cli
    # The window looks for <program folder>/../share/tessik/help/help1.html.
    share/tessik/help/help1.html
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/man/man1/tessik-cli.1.gz
    share/man/man1/tessik.1.gz
    share/bash-completion/completions/tessik-cli
    share/bash-completion/completions/tessik)
set(failures "")
foreach(file IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${file})
        string(APPEND failures "missing ${file}\n")
    endif()
endforeach()

foreach(size 16 22 24 32 48 64 128 256)
    set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    if(NOT EXISTS ${icon})
        string(APPEND failures "missing the ${size}x${size} icon\n")
        continue()
    endif()
    # A PNG's width and height are the two big-endian words after the IHDR tag.
    file(READ ${icon} header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${header}" 0 8 width)
    string(SUBSTRING "${header}" 8 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
        string(APPEND failures "the ${size}x${size} icon is ${width}x${height}\n")
    endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/tessik-cli --version OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version STREQUAL "tessik-cli ${VERSION}\n")
    string(APPEND failures "the installed tessik-cli --version gave ${result}: ${version}\n")
endif()

if(failures)
    message(FATAL_ERROR "The installed tree in ${PREFIX} is not as it should be:\n${failures}")
endif()
