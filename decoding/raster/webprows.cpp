// SPDX-License-Identifier: MIT
// WebP pictures row by row, on libwebp's incremental decoder: the library Qt's WebP reader
// decodes with, asked for the same blue, green, red and alpha of the same first frame, so the
// rows are the reader's. The data is handed over a piece at a time, and the rows libwebp has
// finished are given as they come.
#include "rowdecoder.h"

#include "decodingsupport.h"
#include "exiforientation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

namespace tessik::decoding {

namespace {

// Enough data to decode some rows at once, little enough that rows come soon after decoding
// starts.
constexpr size_t PieceBytes = 128 * 1024;

class WebpRows final : public RowDecoder
{
public:
    ~WebpRows() override
    {
        if (m_decoder != nullptr)
            WebPIDelete(m_decoder);
        if (m_demux != nullptr)
            WebPDemuxDelete(m_demux);
    }

    // False when the picture is not one read here.
    bool start(const QByteArray &bytes)
    {
        const WebPData data { reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()) };
        m_demux = WebPDemux(&data);
        if (m_demux == nullptr || (WebPDemuxGetI(m_demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0)
            return false;
        WebPBitstreamFeatures file;
        if (WebPGetFeatures(data.bytes, data.size, &file) != VP8_STATUS_OK || file.has_animation)
            return false;
        WebPIterator frame;
        if (!WebPDemuxGetFrame(m_demux, 1, &frame))
            return false;
        m_data = frame.fragment.bytes;
        m_dataSize = frame.fragment.size;
        const bool whole
            = frame.x_offset == 0 && frame.y_offset == 0 && frame.width == file.width && frame.height == file.height;
        WebPDemuxReleaseIterator(&frame);
        if (!whole || pictureSizeProblem(file.width, file.height))
            return false;
        m_size = QSize(file.width, file.height);
        return true;
    }

    QSize size() const override { return m_size; }

    bool decodeInto(QRgb *pixels) override
    {
        m_target = pixels;
        return true;
    }

    bool readRow(QRgb *argb) override
    {
        if (m_failed || !ensureDecoder())
            return false;
        while (m_rowsDone <= m_row) {
            if (!decodeMore())
                return false;
        }
        const auto *row = m_pixels + size_t(m_row) * m_stride;
        if (reinterpret_cast<const uint8_t *>(argb) != row)
            std::memcpy(argb, row, size_t(m_size.width()) * 4);
        ++m_row;
        return true;
    }

private:
    bool ensureDecoder()
    {
        if (m_decoder != nullptr)
            return true;
        const size_t stride = size_t(m_size.width()) * 4;
        // Into the caller's pixels where it gives them, else into libwebp's own.
        auto *target = reinterpret_cast<uint8_t *>(m_target);
        m_decoder = WebPINewRGB(MODE_BGRA, target, target != nullptr ? stride * size_t(m_size.height()) : 0,
                                target != nullptr ? int(stride) : 0);
        m_failed = m_decoder == nullptr;
        return !m_failed;
    }

    // Hands libwebp the next piece of data; false when the picture fails or its data ends
    // before its rows do.
    bool decodeMore()
    {
        if (m_fed >= m_dataSize) {
            m_failed = true;
            return false;
        }
        m_fed = std::min(m_fed + PieceBytes, m_dataSize);
        const VP8StatusCode status = WebPIUpdate(m_decoder, m_data, m_fed);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED)
            return decodeWhole();
        int rows = 0;
        int width = 0;
        int height = 0;
        int stride = 0;
        uint8_t *pixels = WebPIDecGetRGB(m_decoder, &rows, &width, &height, &stride);
        if (pixels != nullptr) {
            m_pixels = pixels;
            m_stride = size_t(stride);
            m_rowsDone = rows;
        }
        return true;
    }

    // libwebp's incremental decoder refuses some damaged data that its whole-picture decoder,
    // the one Qt's reader uses, draws (a key frame's token data that ends early, for one): then
    // the rest of the rows come from the frame decoded at once, as the reader decodes it (the
    // frame's chunks, not the file: the two differ on some damaged files), so the page is the
    // same either way. False when that fails too.
    bool decodeWhole()
    {
        if (m_decodedWhole) {
            m_failed = true;
            return false;
        }
        m_decodedWhole = true;
        const size_t stride = size_t(m_size.width()) * 4;
        const size_t bytes = stride * size_t(m_size.height());
        auto *target = reinterpret_cast<uint8_t *>(m_target);
        if (target == nullptr) {
            try {
                m_whole.resize(bytes);
            } catch (const std::bad_alloc &) {
                m_failed = true;
                return false;
            }
            target = m_whole.data();
        }
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config)) {
            m_failed = true;
            return false;
        }
        config.output.colorspace = MODE_BGRA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = target;
        config.output.u.RGBA.stride = int(stride);
        config.output.u.RGBA.size = bytes;
        const VP8StatusCode status = WebPDecode(m_data, m_dataSize, &config);
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK) {
            m_failed = true;
            return false;
        }
        m_pixels = target;
        m_stride = stride;
        m_rowsDone = m_size.height();
        return true;
    }

    WebPDemuxer *m_demux = nullptr;
    WebPIDecoder *m_decoder = nullptr;
    const uint8_t *m_data = nullptr; // the first frame's data, inside the file's bytes
    size_t m_dataSize = 0;
    size_t m_fed = 0; // bytes handed to libwebp so far
    QSize m_size;
    QRgb *m_target = nullptr;
    const uint8_t *m_pixels = nullptr; // the decoded rows
    size_t m_stride = 0;
    int m_rowsDone = 0; // rows libwebp has finished
    int m_row = 0; // the next row to give
    bool m_failed = false;
    std::vector<uint8_t> m_whole; // its pixels, where the caller gives none
    bool m_decodedWhole = false;
};

} // namespace

std::unique_ptr<RowDecoder> openWebpRows(const QByteArray &bytes, const DecodeOptions &options)
{
    if (options.autoRotate && webpOrientation(bytes) != orientationAsStored)
        return nullptr;
    auto rows = std::make_unique<WebpRows>();
    if (!rows->start(bytes))
        return nullptr;
    return rows;
}

} // namespace tessik::decoding
