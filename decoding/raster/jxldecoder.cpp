// SPDX-License-Identifier: MIT
#include "jxldecoder.h"

#include "formatlibraries.h"
#include "isolateddecode.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>

#include <pthread.h>

namespace tessik::decoding {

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
    const Result<const JxlLibrary *> library = jxlLibrary();
    if (!library.ok())
        return {};
    const JxlLibrary &lib = *library.value();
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

namespace {

// The header's basic information, read in this process before the picture is decoded in a
// child: empty when it is read, otherwise the reason it cannot be.
std::optional<Failure> readBasicInfo(const JxlLibrary &lib, QByteArrayView bytes, JxlBasicInfo &info)
{
    Allocations allocations;
    const JxlMemoryManager memory { &allocations, allocate, release };
    const std::unique_ptr<JxlDecoder, decltype(lib.JxlDecoderDestroy)> decoder(lib.JxlDecoderCreate(&memory),
                                                                               lib.JxlDecoderDestroy);
    // The size as stored, as the child decodes it: libjxl gives the turned size otherwise.
    if (!decoder || lib.JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        return notEnoughMemoryToDecode("JPEG XL");
    const JxlDecoderStatus status = lib.JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
        if (lib.JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
            return Failure::refused(QStringLiteral("the JPEG XL header cannot be read"));
        return std::nullopt;
    }
    if (status == JXL_DEC_NEED_MORE_INPUT)
        return Failure::refused(QStringLiteral("the file is truncated (it ends inside the JPEG XL header)"));
    if (status == JXL_DEC_SUCCESS)
        return Failure::refused(QStringLiteral("the JPEG XL file holds no picture"));
    if (status == JXL_DEC_ERROR)
        return allocations.failed ? notEnoughMemoryToDecode("JPEG XL")
                                  : Failure::refused(QStringLiteral("the JPEG XL header cannot be decoded"));
    return Failure::refused(QStringLiteral("the JPEG XL data cannot be decoded (libjxl event %1)").arg(int(status)));
}

// Swaps red and blue of RGBA8888 pixels in place: ARGB32 as it lies in memory.
void rgbaToArgb32(uchar *pixels, qint64 count)
{
    auto *words = reinterpret_cast<quint32 *>(pixels);
    for (qint64 i = 0; i < count; ++i) {
        const quint32 p = words[i];
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            words[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        else
            words[i] = (p >> 8) | (p << 24);
    }
}

// The decoding proper, in the child: the pixels go straight into the shared picture.
void decodeInto(const JxlLibrary &lib, QByteArrayView bytes, ChildDecoding &child)
{
    Allocations allocations;
    const JxlMemoryManager memory { &allocations, allocate, release };
    const std::unique_ptr<JxlDecoder, decltype(lib.JxlDecoderDestroy)> decoder(lib.JxlDecoderCreate(&memory),
                                                                               lib.JxlDecoderDestroy);
    const int threads = runnerThreads();
    const std::unique_ptr<void, decltype(lib.JxlThreadParallelRunnerDestroy)> runner(
        lib.JxlThreadParallelRunnerCreate(&memory, size_t(threads)), lib.JxlThreadParallelRunnerDestroy);
    const qint64 width = child.width();
    const qint64 height = child.height();
    if (!decoder || !runner)
        return child.fail(notEnoughMemoryToDecode("JPEG XL", width, height));
    if (lib.JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetParallelRunner(decoder.get(), lib.JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS
        || lib.JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.data()), size_t(bytes.size()))
            != JXL_DEC_SUCCESS)
        return child.fail(notEnoughMemoryToDecode("JPEG XL", width, height));
    // The input is not closed: libjxl then asks for more where the file ends early, which is
    // told as truncation, instead of failing with a line of its own on standard error.

    // RGBA, 8 bits a channel, turned into ARGB32 in place afterwards.
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    const size_t pictureBytes = size_t(child.bytesPerLine()) * size_t(height);
    bool haveBuffer = false;
    for (;;) {
        const JxlDecoderStatus status = lib.JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (lib.JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS)
                return child.fail(Failure::refused(QStringLiteral("the JPEG XL header cannot be read")));
            if (qint64(info.xsize) != width || qint64(info.ysize) != height)
                return child.fail(Failure::refused(QStringLiteral("the JPEG XL header cannot be decoded")));
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t needed = 0;
            if (lib.JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed) != JXL_DEC_SUCCESS
                || needed != pictureBytes
                || lib.JxlDecoderSetImageOutBuffer(decoder.get(), &format, child.pixels(), needed) != JXL_DEC_SUCCESS)
                return child.fail(Failure::refused(
                    QStringLiteral("the JPEG XL data cannot be decoded (its pixels do not become 32-bit colours)")));
            haveBuffer = true;
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break; // the first frame as shown; the rest of an animation is not read
        } else if (status == JXL_DEC_NEED_MORE_INPUT) {
            return child.fail(Failure::refused(
                QStringLiteral("the file is truncated (the JPEG XL data ends before its picture does)")));
        } else if (status == JXL_DEC_SUCCESS) {
            return child.fail(Failure::refused(QStringLiteral("the JPEG XL file holds no picture")));
        } else if (status == JXL_DEC_ERROR) {
            if (allocations.failed)
                return child.fail(notEnoughMemoryToDecode("JPEG XL", width, height));
            return child.fail(Failure::refused(QStringLiteral("the JPEG XL data cannot be decoded (it is damaged)")));
        } else {
            return child.fail(Failure::refused(
                QStringLiteral("the JPEG XL data cannot be decoded (libjxl event %1)").arg(int(status))));
        }
    }
    if (!haveBuffer)
        return child.fail(Failure::refused(QStringLiteral("the JPEG XL file holds no picture")));
    rgbaToArgb32(child.pixels(), width * height);
    child.succeed();
}

} // namespace

DecodeOutcome decodeJxl(QByteArrayView bytes)
{
    const Result<const JxlLibrary *> library = jxlLibrary();
    if (!library.ok())
        return library.failure();
    const JxlLibrary &lib = *library.value();
    JxlBasicInfo info;
    if (std::optional<Failure> problem = readBasicInfo(lib, bytes, info))
        return std::move(*problem);
    const qint64 width = info.xsize;
    const qint64 height = info.ysize;
    const int orientation = info.orientation >= 1 && info.orientation <= 8 ? int(info.orientation) : 1;
    if (std::optional<Failure> problem = pictureSizeProblem(width, height))
        return std::move(*problem);
    // libjxl renders in 32-bit floating point, a group of rows at a time, but keeps planes of
    // the whole picture for some kinds of frame: 8 bytes a pixel. Where that is plainly not
    // there, the child is not started.
    const qint64 libraryNeed = width * height * 8;
    return decodeKindInChild("JPEG XL", width, height, orientation, libraryNeed,
                             [&](ChildDecoding &child) { decodeInto(lib, bytes, child); });
}

} // namespace tessik::decoding
