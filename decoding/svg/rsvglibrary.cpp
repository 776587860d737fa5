// SPDX-License-Identifier: MIT
#include "rsvglibrary.h"

#include "sharedlibrary.h"

#include <optional>

namespace tessik::decoding::svg {

namespace {

#define TESSIK_FIND_FUNCTION(name) findFunction(handle, #name, table.name, problem);

// By the sonames of the versions the headers describe (Debian 12's packages), set by the build.
// librsvg loads the others as its own dependencies; opening them by name only finds them.
std::optional<RsvgLibrary> load(QString &problem)
{
    RsvgLibrary table;
    void *handle = openLibrary(TESSIK_LIBRSVG_SONAME, problem);
    TESSIK_RSVG_FUNCTIONS(TESSIK_FIND_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBCAIRO_SONAME, problem) : nullptr;
    TESSIK_CAIRO_FUNCTIONS(TESSIK_FIND_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBGLIB_SONAME, problem) : nullptr;
    TESSIK_GLIB_FUNCTIONS(TESSIK_FIND_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBGOBJECT_SONAME, problem) : nullptr;
    TESSIK_GOBJECT_FUNCTIONS(TESSIK_FIND_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBGIO_SONAME, problem) : nullptr;
    TESSIK_GIO_FUNCTIONS(TESSIK_FIND_FUNCTION)
    if (!problem.isEmpty())
        return std::nullopt;
    return table;
}

#undef TESSIK_FIND_FUNCTION

struct Loaded
{
    std::optional<RsvgLibrary> table;
    QString problem;
};

Loaded loadOnce()
{
    Loaded loaded;
    loaded.table = load(loaded.problem);
    return loaded;
}

} // namespace

Result<const RsvgLibrary *> rsvgLibrary()
{
    static const Loaded loaded = loadOnce();
    if (loaded.table)
        return &*loaded.table;
    return libraryFailure("an SVG", "librsvg2-2", loaded.problem);
}

} // namespace tessik::decoding::svg
