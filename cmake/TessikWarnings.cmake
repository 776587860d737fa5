# SPDX-License-Identifier: MIT
# Warnings for our own targets only; third-party headers are pulled in as system headers.
function(tessik_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
        -Wimplicit-fallthrough -Wformat=2)
    if(TESSIK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
