// SPDX-License-Identifier: MIT
#pragma once

// Shared libraries opened when a picture first needs them rather than when the program starts,
// and the words for a picture whose library cannot be had.

#include "result.h"

#include <QString>

#include <optional>

namespace tessik::decoding {

// A library's table of functions, or the reason they could not all be had: what a loader gives,
// kept for the program's life once made.
template<typename Table> struct LoadedLibrary
{
    std::optional<Table> table;
    QString problem;
};

// Looks the function `name` up into the member of the same name of `table`, in the library
// `handle`, with the first failure in `problem` (findFunction below). For the X-macro lists of
// the tables' functions.
#define TESSIK_FIND_LIBRARY_FUNCTION(name) findFunction(handle, #name, table.name, problem);

// Opens the shared library `soname`, kept open for the program's life; null, with the reason in
// `problem`, when it cannot be.
void *openLibrary(const char *soname, QString &problem);

// Looks `name` up in the library `handle` into `slot`, unless an earlier step failed (a null
// handle, a problem already set); the first failure is kept in `problem`.
void findFunction(void *handle, const char *name, void *&slot, QString &problem);
template<typename Function> void findFunction(void *handle, const char *name, Function &slot, QString &problem)
{
    void *found = nullptr;
    findFunction(handle, name, found, problem);
    slot = reinterpret_cast<Function>(found);
}

// Why a picture cannot be read when its library could not be loaded (a want of memory when the
// loader had no room to map it): `what` is the kind
// with its article ("a HEIF"), `package` the Debian package the library comes with, `problem`
// the loader's reason.
Failure libraryFailure(const char *what, const char *package, const QString &problem);

// The loaded table, or why it cannot be had (libraryFailure, above).
template<typename Table>
Result<const Table *> libraryTable(const LoadedLibrary<Table> &loaded, const char *what, const char *package)
{
    if (loaded.table)
        return &*loaded.table;
    return libraryFailure(what, package, loaded.problem);
}

} // namespace tessik::decoding
