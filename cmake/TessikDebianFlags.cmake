# SPDX-License-Identifier: MIT
# The compiler and linker flags Debian builds its packages with, from dpkg-buildflags: the
# source fortified, the stack protected, relocations read-only and bound at start (relro and
# now), and position-independent programs. The release and package presets include this file
# right after project() (CMAKE_PROJECT_INCLUDE), so every target of the tree gets the flags.

find_program(TESSIK_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TESSIK_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) is needed for the release build: scripts/install-deps.sh")
endif()

# hardening=+all: every hardening feature dpkg-buildflags knows, whatever Debian's default.
function(tessik_debian_flags kind out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${TESSIK_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed: ${result}")
    endif()
    set(${out} "${flags}" PARENT_SCOPE)
endfunction()

tessik_debian_flags(CXXFLAGS tessik_cxxflags)
tessik_debian_flags(CPPFLAGS tessik_cppflags)
tessik_debian_flags(LDFLAGS tessik_ldflags)
# The optimisation level stays the build type's (-O3 for Release): the later -O wins.
string(APPEND CMAKE_CXX_FLAGS " ${tessik_cppflags} ${tessik_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${tessik_ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${tessik_ldflags}")

# Position-independent code and programs (PIE), also where the compiler does not default to it.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Debian's build flags: ${tessik_cppflags} ${tessik_cxxflags}; linker: ${tessik_ldflags}")
