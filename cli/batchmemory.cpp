// SPDX-License-Identifier: MIT
#include "batchmemory.h"

#include "picturecanvas.h"
#include "picturedecoder.h"
#include "workingpicture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <limits>

#include <pthread.h>
#include <sys/resource.h>

namespace tessik::cli {

namespace {

constexpr uint64_t MiB = uint64_t { 1 } << 20;
constexpr uint64_t Unlimited = std::numeric_limits<uint64_t>::max();

// A figure in kB from one of the system's "Name:   123 kB" lines of `file`, in bytes, or
// Unlimited when it is not there.
uint64_t kilobytesLine(const char *file, const QByteArray &name)
{
    QFile lines(QString::fromLatin1(file));
    if (!lines.open(QIODevice::ReadOnly))
        return Unlimited;
    for (const QByteArray &line : lines.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            bool ok = false;
            const uint64_t kB = line.mid(name.size() + 1).replace("kB", "").trimmed().toULongLong(&ok);
            return ok ? kB * 1024 : Unlimited;
        }
    }
    return Unlimited;
}

// The room left under the limit `resource`, with `used` bytes of it in use.
uint64_t roomUnder(int resource, uint64_t used)
{
    rlimit limit = {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Unlimited;
    const uint64_t cap = limit.rlim_cur;
    return used == Unlimited || used >= cap ? 0 : cap - used;
}

// The address space a thread's stack takes: the threads' default (set in main.cpp), or else the
// stack limit, as the system's threads use it.
uint64_t threadStackBytes()
{
    pthread_attr_t threads;
    size_t stack = 0;
    if (pthread_getattr_default_np(&threads) == 0) {
        pthread_attr_getstacksize(&threads, &stack);
        pthread_attr_destroy(&threads);
    }
    if (stack > 0)
        return stack;
    rlimit limit = {};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 8 * MiB;
    return std::max<uint64_t>(limit.rlim_cur, MiB);
}

uint64_t pixelBytes(int64_t width, int64_t height)
{
    return static_cast<uint64_t>(std::max<int64_t>(width, 0)) * static_cast<uint64_t>(std::max<int64_t>(height, 0)) * 4;
}

// The size a picture's canvas gets at the command line's scale or cells.
QSize canvasSize(QSize natural, const Arguments &args)
{
    if (args.width > 0 || args.height > 0) {
        const CellSize cells = cellSize(natural.width(), natural.height(), args.width, args.height);
        const auto side = [](int64_t s) { return static_cast<int>(std::min<int64_t>(s, 1 << 30)); };
        return QSize(side(cells.width), side(cells.height));
    }
    return inputs::workingSize(natural, args.scale);
}

// The canvas bytes of `size`, never more than the largest canvas there is.
uint64_t canvasBytes(QSize size)
{
    const uint64_t pixels
        = static_cast<uint64_t>(std::max(size.width(), 0)) * static_cast<uint64_t>(std::max(size.height(), 0));
    return std::min<uint64_t>(pixels, inputs::MaxCanvasPixels) * 4;
}

} // namespace

uint64_t batchMemoryBudget()
{
    const uint64_t addressSpace = roomUnder(RLIMIT_AS, kilobytesLine("/proc/self/status", "VmSize"));
    const uint64_t data = roomUnder(RLIMIT_DATA, kilobytesLine("/proc/self/status", "VmData"));
    const uint64_t available = kilobytesLine("/proc/meminfo", "MemAvailable");
    return std::min({ addressSpace, data, available });
}

uint64_t pictureMemoryNeed(const std::string &picture, const Arguments &args)
{
    const QString path = argumentPath(picture);
    // The thread that runs the picture and the one that writes its page, each with its stack,
    // and the page's two buffers; a canvas of many pixels is encoded by three more threads
    // into a ring of eight band buffers.
    const uint64_t stack = threadStackBytes();
    const auto pageNeed = [stack](QSize canvas) {
        const bool banded
            = uint64_t(std::max(canvas.width(), 0)) * uint64_t(std::max(canvas.height(), 0)) >= (1u << 18);
        return banded ? 5 * stack + 20 * MiB : 2 * stack + 4 * MiB;
    };
    const QFileInfo info(path);
    const uint64_t fileBytes = info.isFile() ? static_cast<uint64_t>(std::max<qint64>(info.size(), 0)) : 0;

    // A vector picture is drawn straight onto its canvas, but by threads of its own with their
    // layers; its natural size is only known once it is read, at most VectorSide a side.
    constexpr int VectorSide = 4096;
    if (!info.isFile() || decoding::needsGuiApplication(path)) {
        const QSize canvas = canvasSize(QSize(VectorSide, VectorSide), args);
        return pageNeed(canvas) + 2 * stack + fileBytes + 2 * canvasBytes(canvas);
    }
    // The header of a raster picture gives its size without its pixels being read.
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QSize natural = reader.canRead() ? reader.size() : QSize();
    // HEIF, AVIF and JPEG XL, which Qt has no readers for: the size from the header, and what
    // their libraries need on the way.
    uint64_t libraryBytes = 0;
    if (!natural.isValid() || natural.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const decoding::LibraryPictureNeed need = decoding::libraryPictureNeed(file.read(qint64(1) << 20));
            natural = need.size;
            libraryBytes = static_cast<uint64_t>(std::max<qint64>(need.libraryBytes, 0));
        }
    }
    if (!natural.isValid() || natural.isEmpty())
        natural = QSize(VectorSide, VectorSide);
    const uint64_t decoded = pixelBytes(natural.width(), natural.height()) + libraryBytes;
    const QSize canvas = canvasSize(natural, args);
    return pageNeed(canvas) + fileBytes + decoded + canvasBytes(canvas);
}

bool triedAgainAlone(const decoding::Failure &failure, bool ranBesideOthers, bool retrying)
{
    return failure.isNoMemory() && ranBesideOthers && !retrying;
}

} // namespace tessik::cli
