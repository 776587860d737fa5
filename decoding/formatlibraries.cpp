// SPDX-License-Identifier: MIT
#include "formatlibraries.h"

namespace tessik::decoding {

namespace {

// The sonames of the versions the headers describe (Debian 12's packages, named in brackets in
// the messages), set by the build.
LoadedLibrary<HeifLibrary> loadHeif()
{
    QString problem;
    HeifLibrary table;
    void *handle = openLibrary(TESSIK_LIBHEIF_SONAME, problem);
    TESSIK_HEIF_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    // Loads libheif's decoder plugins; the count is never given back, so they stay loaded.
    table.heif_init(nullptr);
    return { table, QString() };
}

LoadedLibrary<AvifLibrary> loadAvif()
{
    QString problem;
    AvifLibrary table;
    void *handle = openLibrary(TESSIK_LIBAVIF_SONAME, problem);
    TESSIK_AVIF_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

LoadedLibrary<JxlLibrary> loadJxl()
{
    QString problem;
    JxlLibrary table;
    void *handle = openLibrary(TESSIK_LIBJXL_SONAME, problem);
    TESSIK_JXL_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    handle = problem.isEmpty() ? openLibrary(TESSIK_LIBJXL_THREADS_SONAME, problem) : nullptr;
    TESSIK_JXL_THREADS_FUNCTIONS(TESSIK_FIND_LIBRARY_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

} // namespace

Result<const HeifLibrary *> heifLibrary()
{
    static const LoadedLibrary<HeifLibrary> loaded = loadHeif();
    return libraryTable(loaded, "a HEIF", "libheif1");
}

Result<const AvifLibrary *> avifLibrary()
{
    static const LoadedLibrary<AvifLibrary> loaded = loadAvif();
    return libraryTable(loaded, "an AVIF", "libavif15");
}

Result<const JxlLibrary *> jxlLibrary()
{
    static const LoadedLibrary<JxlLibrary> loaded = loadJxl();
    return libraryTable(loaded, "a JPEG XL", "libjxl0.7");
}

} // namespace tessik::decoding
