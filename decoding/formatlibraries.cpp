// SPDX-License-Identifier: MIT
#include "formatlibraries.h"

#include <optional>

namespace tessik::decoding {

namespace {

// A library's functions, or the reason they could not all be had.
template<typename Table> struct Loaded
{
    std::optional<Table> table;
    QString problem;
};

#define TESSIK_FIND_FUNCTION(name) findFunction(handle, #name, table.name, problem);

// The sonames of the versions the headers describe (Debian 12's packages, named in brackets in
// the messages), set by the build.
Loaded<HeifLibrary> loadHeif()
{
    QString problem;
    HeifLibrary table;
    void *handle = openLibrary(TESSIK_LIBHEIF_SONAME, problem);
    TESSIK_HEIF_FUNCTIONS(TESSIK_FIND_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    // Loads libheif's decoder plugins; the count is never given back, so they stay loaded.
    table.heif_init(nullptr);
    return { table, QString() };
}

Loaded<AvifLibrary> loadAvif()
{
    QString problem;
    AvifLibrary table;
    void *handle = openLibrary(TESSIK_LIBAVIF_SONAME, problem);
    TESSIK_AVIF_FUNCTIONS(TESSIK_FIND_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

Loaded<JxlLibrary> loadJxl()
{
    QString problem;
    JxlLibrary table;
    void *handle = openLibrary(TESSIK_LIBJXL_SONAME, problem);
    TESSIK_JXL_FUNCTIONS(TESSIK_FIND_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBJXL_THREADS_SONAME, problem) : nullptr;
    TESSIK_JXL_THREADS_FUNCTIONS(TESSIK_FIND_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

#undef TESSIK_FIND_FUNCTION

template<typename Table>
Result<const Table *> tableOf(const Loaded<Table> &loaded, const char *what, const char *package)
{
    if (loaded.table)
        return &*loaded.table;
    return libraryFailure(what, package, loaded.problem);
}

} // namespace

Result<const HeifLibrary *> heifLibrary()
{
    static const Loaded<HeifLibrary> loaded = loadHeif();
    return tableOf(loaded, "a HEIF", "libheif1");
}

Result<const AvifLibrary *> avifLibrary()
{
    static const Loaded<AvifLibrary> loaded = loadAvif();
    return tableOf(loaded, "an AVIF", "libavif15");
}

Result<const JxlLibrary *> jxlLibrary()
{
    static const Loaded<JxlLibrary> loaded = loadJxl();
    return tableOf(loaded, "a JPEG XL", "libjxl0.7");
}

} // namespace tessik::decoding
