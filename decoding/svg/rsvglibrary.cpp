// SPDX-License-Identifier: MIT
#include "rsvglibrary.h"

#include "sharedlibrary.h"

namespace tessik::decoding::svg {

namespace {

// By the sonames of the versions the headers describe (Debian 12's packages), set by the build.
// librsvg loads the others as its own dependencies; opening them by name only finds them.
LoadedLibrary<RsvgLibrary> load()
{
    QString problem;
    RsvgLibrary table;
    void *handle = openLibrary(TESSIK_LIBRSVG_SONAME, problem);
    TESSIK_RSVG_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBCAIRO_SONAME, problem) : nullptr;
    TESSIK_CAIRO_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBGLIB_SONAME, problem) : nullptr;
    TESSIK_GLIB_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBGOBJECT_SONAME, problem) : nullptr;
    TESSIK_GOBJECT_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBGIO_SONAME, problem) : nullptr;
    TESSIK_GIO_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

} // namespace

Result<const RsvgLibrary *> rsvgLibrary()
{
    static const LoadedLibrary<RsvgLibrary> loaded = load();
    return libraryTable(loaded, "an SVG", "librsvg2-2");
}

} // namespace tessik::decoding::svg
