// SPDX-License-Identifier: MIT
// JPEG pictures row by row, on libjpeg: the library Qt's JPEG reader decodes with, asked for
// what that reader asks for (the accurate integer transform, smooth upsampling, RGB or grey
// out), so every row is the reader's row.
#include "rowdecoder.h"

#include "decodingsupport.h"
#include "exiforientation.h"
#include "jpegstructure.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tessik::decoding {

namespace {

// libjpeg leaves an error by longjmp: back to the step that called it, which then fails.
struct ErrorExit
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit *>(info->err)->jump, 1);
}

// Warnings (corrupt data that libjpeg decodes past) are dropped, as the reader drops them.
void ignoreMessage(j_common_ptr) { }

class JpegRows final : public RowDecoder
{
public:
    JpegRows()
    {
        m_info.err = jpeg_std_error(&m_error.manager);
        m_error.manager.error_exit = leave;
        m_error.manager.output_message = ignoreMessage;
        jpeg_create_decompress(&m_info);
    }
    ~JpegRows() override { jpeg_destroy_decompress(&m_info); }
    JpegRows(const JpegRows &) = delete;
    JpegRows &operator=(const JpegRows &) = delete;

    // Reads the header and starts decoding; false when the picture is not one read here.
    bool start(const QByteArray &bytes)
    {
        if (setjmp(m_error.jump))
            return false;
        jpeg_mem_src(&m_info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&m_info, TRUE) != JPEG_HEADER_OK)
            return false;
        // CMYK pictures are turned into RGB by the reader's own arithmetic, which is not done here.
        if (m_info.jpeg_color_space != JCS_YCbCr && m_info.jpeg_color_space != JCS_RGB
            && m_info.jpeg_color_space != JCS_GRAYSCALE)
            return false;
        if (pictureSizeProblem(m_info.image_width, m_info.image_height))
            return false;
        m_info.dct_method = JDCT_ISLOW;
        m_info.do_fancy_upsampling = TRUE;
        // Blue, green, red, alpha in memory: ARGB32 as Qt lays it out. Grey comes out as equal
        // red, green and blue, as the reader's grey pictures become.
        m_info.out_color_space = JCS_EXT_BGRA;
        if (!jpeg_start_decompress(&m_info))
            return false;
        m_size = QSize(static_cast<int>(m_info.output_width), static_cast<int>(m_info.output_height));
        return m_info.output_components == 4;
    }

    QSize size() const override { return m_size; }

    bool readRow(QRgb *argb) override
    {
        if (m_failed)
            return false;
        if (setjmp(m_error.jump)) {
            m_failed = true;
            return false;
        }
        JSAMPROW row = reinterpret_cast<JSAMPROW>(argb);
        if (jpeg_read_scanlines(&m_info, &row, 1) != 1)
            m_failed = true;
        finishAfterLastRow();
        return !m_failed;
    }

    // libjpeg still decodes what it passes over, so a picture damaged there fails as it does
    // read, but it leaves out the transform back to pixels, the upsampling and the colours.
    bool skips() const override { return true; }

    bool skipRows(int count) override
    {
        if (m_failed)
            return false;
        if (setjmp(m_error.jump)) {
            m_failed = true;
            return false;
        }
        if (jpeg_skip_scanlines(&m_info, JDIMENSION(count)) != JDIMENSION(count))
            m_failed = true;
        finishAfterLastRow();
        return !m_failed;
    }

private:
    // The reader reads on to the end marker once the last row is decoded, and fails when what
    // follows the rows does: so does the last row here. Called where a longjmp may land.
    void finishAfterLastRow()
    {
        if (!m_failed && m_info.output_scanline >= m_info.output_height && !jpeg_finish_decompress(&m_info))
            m_failed = true;
    }

    jpeg_decompress_struct m_info {};
    ErrorExit m_error {};
    QSize m_size;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<RowDecoder> openJpegRows(const QByteArray &bytes, const DecodeOptions &options)
{
    // The checks the whole-picture reader makes first: a file cut short or with too little scan
    // data for its size, and an orientation that turns the picture.
    const JpegOutline outline = outlineJpeg(bytes);
    if (!outline.problem.isEmpty() || (options.autoRotate && outline.orientation != orientationAsStored))
        return nullptr;
    auto rows = std::make_unique<JpegRows>();
    if (!rows->start(bytes))
        return nullptr;
    return rows;
}

} // namespace tessik::decoding
