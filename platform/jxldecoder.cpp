// SPDX-License-Identifier: MIT
#include "jxldecoder.h"

#include "formatlibraries.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>

#include <pthread.h>

namespace tessik::platform {

namespace {

constexpr QByteArrayView codestreamSignature("\xFF\x0A", 2);
constexpr QByteArrayView containerSignature("\0\0\0\x0CJXL \r\n\x87\n", 12);

// libjxl's allocations, to tell a want of memory from damaged data when it fails.
struct Allocations
{
    std::atomic<bool> failed { false };
};

void *allocate(void *opaque, size_t size)
{
    void *p = std::malloc(size);
    if (p == nullptr)
        static_cast<Allocations *>(opaque)->failed = true;
    return p;
}

void release(void *, void *address)
{
    std::free(address);
}

QString noMemory(qint64 width, qint64 height)
{
    return width > 0 ? QStringLiteral("there is not enough memory to decode the JPEG XL picture (%1 x %2 pixels)")
                           .arg(width)
                           .arg(height)
                     : QStringLiteral("there is not enough memory to decode the JPEG XL picture");
}

// The threads libjxl's runner starts: up to one a core (at most 8), as many as the memory left
// holds the stacks of, or none (the runner then works on the calling thread). libjxl ends the
// program when it cannot start one.
int runnerThreads()
{
    size_t stack = 0;
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        pthread_attr_getstacksize(&defaults, &stack);
        pthread_attr_destroy(&defaults);
    }
    if (stack == 0)
        stack = size_t(8) << 20;
    int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    // Twice the stacks, so that what the threads then allocate has room too.
    while (threads > 0 && !memoryAvailable(qint64(threads) * qint64(stack) * 2))
        threads /= 2;
    return threads;
}

} // namespace

bool looksLikeJxl(QByteArrayView bytes)
{
    return bytes.startsWith(codestreamSignature) || bytes.startsWith(containerSignature);
}

QSize jxlStoredSize(QByteArrayView bytes)
{
    QString why;
    const JxlLibrary *library = jxlLibrary(why);
    if (library == nullptr)
        return {};
    const JxlLibrary &lib = *library;
    const std::unique_ptr<JxlDecoder, decltype(lib.JxlDecoderDestroy)> decoder(lib.JxlDecoderCreate(nullptr),
                                                                               lib.JxlDecoderDestroy);
    if (!decoder || lib.JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        return {};
    JxlBasicInfo info;
    if (lib.JxlDecoderProcessInput(decoder.get()) != JXL_DEC_BASIC_INFO
        || lib.JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
        return {};
    const auto side = [](uint32_t s) { return int(std::min<uint32_t>(s, uint32_t(INT_MAX))); };
    return QSize(side(info.xsize), side(info.ysize));
}

DecodeOutcome decodeJxl(QByteArrayView bytes)
{
    QString why;
    const JxlLibrary *library = jxlLibrary(why);
    if (library == nullptr)
        return DecodeOutcome::failure(why);
    const JxlLibrary &lib = *library;
    Allocations allocations;
    const JxlMemoryManager memory { &allocations, allocate, release };
    const std::unique_ptr<JxlDecoder, decltype(lib.JxlDecoderDestroy)> decoder(lib.JxlDecoderCreate(&memory),
                                                                               lib.JxlDecoderDestroy);
    const int threads = runnerThreads();
    const std::unique_ptr<void, decltype(lib.JxlThreadParallelRunnerDestroy)> runner(
        lib.JxlThreadParallelRunnerCreate(&memory, size_t(threads)), lib.JxlThreadParallelRunnerDestroy);
    if (!decoder || !runner)
        return DecodeOutcome::failure(noMemory(0, 0));
    if (lib.JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetParallelRunner(decoder.get(), lib.JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        return DecodeOutcome::failure(noMemory(0, 0));
    // The input is not closed: libjxl then asks for more where the file ends early, which is
    // told as truncation, instead of failing with a line of its own on standard error.

    // RGBA, 8 bits a channel, written into the picture as Format_RGBA8888 and turned into
    // ARGB32 in place afterwards.
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    QImage image;
    qint64 width = 0;
    qint64 height = 0;
    int orientation = 1;
    for (;;) {
        const JxlDecoderStatus status = lib.JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (lib.JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return DecodeOutcome::failure(QStringLiteral("the JPEG XL header cannot be read"));
            width = info.xsize;
            height = info.ysize;
            orientation = info.orientation >= 1 && info.orientation <= 8 ? int(info.orientation) : 1;
            if (const QString problem = allocatePicture(width, height, image); !problem.isEmpty())
                return DecodeOutcome::failure(problem);
            image.reinterpretAsFormat(QImage::Format_RGBA8888);
            // libjxl renders in 32-bit floating point, a group of rows at a time, but keeps
            // planes of the whole picture for some kinds of frame: 8 bytes a pixel.
            if (!memoryAvailable(width * height * 8))
                return DecodeOutcome::failure(noMemory(width, height));
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t needed = 0;
            if (lib.JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS
                || needed != size_t(image.sizeInBytes())
                || lib.JxlDecoderSetImageOutBuffer(decoder.get(), &format, image.bits(), needed) != JXL_DEC_SUCCESS)
                return DecodeOutcome::failure(
                    QStringLiteral("the JPEG XL data cannot be decoded (its pixels do not become 32-bit colours)"));
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break; // the first frame as shown; the rest of an animation is not read
        } else if (status == JXL_DEC_NEED_MORE_INPUT) {
            return DecodeOutcome::failure(
                image.isNull() ? QStringLiteral("the file is truncated (it ends inside the JPEG XL header)")
                               : QStringLiteral("the file is truncated (the JPEG XL data ends before its picture "
                                                "does)"));
        } else if (status == JXL_DEC_SUCCESS) {
            return DecodeOutcome::failure(QStringLiteral("the JPEG XL file holds no picture"));
        } else if (status == JXL_DEC_ERROR) {
            if (allocations.failed)
                return DecodeOutcome::failure(noMemory(width, height));
            return DecodeOutcome::failure(image.isNull()
                                              ? QStringLiteral("the JPEG XL header cannot be decoded")
                                              : QStringLiteral("the JPEG XL data cannot be decoded (it is damaged)"));
        } else {
            return DecodeOutcome::failure(
                QStringLiteral("the JPEG XL data cannot be decoded (libjxl event %1)").arg(int(status)));
        }
    }
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        return DecodeOutcome::failure(noMemory(width, height));
    return DecodeOutcome::success(image, orientation);
}

} // namespace tessik::platform
