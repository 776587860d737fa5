// SPDX-License-Identifier: MIT
#include "sharedlibrary.h"

#include <dlfcn.h>

namespace tessik::decoding {

void *openLibrary(const char *soname, QString &problem)
{
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        problem = QString::fromLocal8Bit(dlerror());
    return handle;
}

void findFunction(void *handle, const char *name, void *&slot, QString &problem)
{
    if (handle == nullptr || !problem.isEmpty())
        return;
    slot = dlsym(handle, name);
    if (slot == nullptr)
        problem = QStringLiteral("it has no function %1").arg(QLatin1String(name));
}

Failure libraryFailure(const char *what, const char *package, const QString &problem)
{
    // Mapping a library's segments fails where the address space left is too small: the dynamic
    // loader's words are all there is to tell it by.
    if (problem.contains(QLatin1String("map segment")) || problem.contains(QLatin1String("memory"))) {
        return Failure::noMemory(
            QStringLiteral("there is not enough memory to load the library that reads %1 pictures (%2)")
                .arg(QLatin1String(what).sliced(QLatin1String(what).indexOf(u' ') + 1), problem));
    }
    return Failure::refused(
        QStringLiteral("it is %1 picture, and the library that reads it cannot be loaded (on Debian it comes "
                       "with %2): %3")
            .arg(QLatin1String(what), QLatin1String(package), problem));
}

} // namespace tessik::decoding
