// SPDX-License-Identifier: MIT
#include "formatlibraries.h"

#include <optional>

#include <dlfcn.h>

namespace tessik::decoding {

namespace {

// A library's functions, or the reason they could not all be had.
template<typename Table> struct Loaded
{
    std::optional<Table> table;
    QString problem;
};

// Opens the shared library `soname`, kept open for the program's life; null, with the
// reason in `problem`, when it cannot be.
void *open(const char *soname, QString &problem)
{
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        problem = QString::fromLocal8Bit(dlerror());
    return handle;
}

// Looks `name` up in the library `handle` into `slot`, unless an earlier step failed; the first
// failure is kept in `problem`.
template<typename Function> void find(void *handle, const char *name, Function &slot, QString &problem)
{
    if (handle == nullptr || !problem.isEmpty())
        return;
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    if (slot == nullptr)
        problem = QStringLiteral("it has no function %1").arg(QLatin1String(name));
}

#define TESSIK_FIND_FUNCTION(name) find(handle, #name, table.name, problem);

// The sonames of the versions the headers describe (Debian 12's packages, named in brackets in
// the messages), set by the build.
Loaded<HeifLibrary> loadHeif()
{
    QString problem;
    HeifLibrary table;
    void *handle = open(TESSIK_LIBHEIF_SONAME, problem);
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
    void *handle = open(TESSIK_LIBAVIF_SONAME, problem);
    TESSIK_AVIF_FUNCTIONS(TESSIK_FIND_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

Loaded<JxlLibrary> loadJxl()
{
    QString problem;
    JxlLibrary table;
    void *handle = open(TESSIK_LIBJXL_SONAME, problem);
    TESSIK_JXL_FUNCTIONS(TESSIK_FIND_FUNCTION)
    handle = problem.isEmpty() ? open(TESSIK_LIBJXL_THREADS_SONAME, problem) : nullptr;
    TESSIK_JXL_THREADS_FUNCTIONS(TESSIK_FIND_FUNCTION)
    if (!problem.isEmpty())
        return { std::nullopt, problem };
    return { table, QString() };
}

#undef TESSIK_FIND_FUNCTION

// `what` with its article: "a HEIF", "an AVIF".
template<typename Table>
const Table *tableOf(const Loaded<Table> &loaded, const char *what, const char *package, QString &why)
{
    if (loaded.table)
        return &*loaded.table;
    // Mapping a library's segments fails where the address space left is too small.
    if (loaded.problem.contains(QLatin1String("map segment")) || loaded.problem.contains(QLatin1String("memory"))) {
        why = QStringLiteral("there is not enough memory to load the library that reads %1 pictures (%2)")
                  .arg(QLatin1String(what).sliced(QLatin1String(what).indexOf(u' ') + 1), loaded.problem);
    } else {
        why = QStringLiteral("it is %1 picture, and the library that reads it cannot be loaded (on Debian it comes "
                             "with %2): %3")
                  .arg(QLatin1String(what), QLatin1String(package), loaded.problem);
    }
    return nullptr;
}

} // namespace

const HeifLibrary *heifLibrary(QString &why)
{
    static const Loaded<HeifLibrary> loaded = loadHeif();
    return tableOf(loaded, "a HEIF", "libheif1", why);
}

const AvifLibrary *avifLibrary(QString &why)
{
    static const Loaded<AvifLibrary> loaded = loadAvif();
    return tableOf(loaded, "an AVIF", "libavif15", why);
}

const JxlLibrary *jxlLibrary(QString &why)
{
    static const Loaded<JxlLibrary> loaded = loadJxl();
    return tableOf(loaded, "a JPEG XL", "libjxl0.7", why);
}

} // namespace tessik::decoding
