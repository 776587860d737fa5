# SPDX-License-Identifier: MIT
# Fails when a C++ source outside the folders that may use Qt Widgets includes a Widgets header
# by the module-qualified form (<QtWidgets/QWidget>, <qt6/QtWidgets/...>), which compiles
# wherever Qt Gui is linked; or when an include climbs with ../ into another top folder,
# round the include roots. The plain form (<QWidget>) is refused by the build itself.
#
#   cmake -DROOT=<source folder> -DEXEMPT=<folder;...> -P scanincludes.cmake
#
# EXEMPT names folders relative to ROOT (window;dialogs;resources/tools). Folders holding a
# CMakeCache.txt are build folders and are skipped, as are hidden ones.

if(NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "scanincludes: ROOT '${ROOT}' is not a folder")
endif()

set(top_folders generator decoding platform dialogs inputs window cli resources help tests bench fuzz)
list(JOIN top_folders "|" top_alternatives)
set(widgets_include "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*QtWidgets/")
set(climbing_include "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)+(${top_alternatives})/")

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
set(scanned 0)
set(faults "")
foreach(entry IN LISTS entries)
    if(NOT IS_DIRECTORY "${ROOT}/${entry}" OR entry MATCHES "^\\." OR EXISTS "${ROOT}/${entry}/CMakeCache.txt")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${entry}/*.h" "${ROOT}/${entry}/*.hpp"
        "${ROOT}/${entry}/*.cpp" "${ROOT}/${entry}/*.cc")
    foreach(source IN LISTS sources)
        set(exempt FALSE)
        foreach(folder IN LISTS EXEMPT)
            string(LENGTH "${folder}/" length)
            string(SUBSTRING "${source}" 0 ${length} head)
            if(head STREQUAL "${folder}/")
                set(exempt TRUE)
            endif()
        endforeach()
        if(exempt)
            continue()
        endif()
        math(EXPR scanned "${scanned} + 1")
        file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "${widgets_include}")
                string(APPEND faults "\n  ${source}: ${line}  (Qt Widgets outside the window and the dialogs)")
            elseif(line MATCHES "${climbing_include}")
                string(APPEND faults "\n  ${source}: ${line}  (climbs out of its include root)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(scanned EQUAL 0)
    message(FATAL_ERROR "scanincludes: no C++ source found under ${ROOT}")
endif()
if(faults)
    message(FATAL_ERROR "includes that break the layering:${faults}")
endif()
message(STATUS "scanincludes: ${scanned} sources, no Widgets include outside the window and the dialogs")
