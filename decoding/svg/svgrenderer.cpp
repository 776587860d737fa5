// SPDX-License-Identifier: MIT
// librsvg and GIO first: their headers name struct members "signals", which Qt's headers would
// turn into a keyword.
#include "rsvglibrary.h"

#include "svgrenderer.h"

#include "decodingsupport.h"
#include "svgmemory.h"

#include <cmath>
#include <cstring>

namespace tessik::decoding::svg {

namespace {

// Applied as the user's style sheet, which beats even the document's own !important rules.
constexpr char aliasedStyle[]
    = "* { shape-rendering: crispEdges !important; text-rendering: optimizeSpeed !important; }";

struct ObjectUnref
{
    const RsvgLibrary *library;
    void operator()(gpointer object) const { library->g_object_unref(object); }
};

QString errorText(const RsvgLibrary &library, GError *error)
{
    QString text = error != nullptr ? QString::fromUtf8(error->message).trimmed() : QString();
    if (error != nullptr)
        library.g_error_free(error);
    // libxml2's messages end with a full stop or a newline; ours add their own.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("unknown error") : text.left(200);
}

} // namespace

Result<std::unique_ptr<RsvgDocument>> RsvgDocument::load(const QByteArray &document, qint64 need)
{
    const Result<const RsvgLibrary *> loaded = rsvgLibrary();
    if (!loaded.ok())
        return loaded.failure();
    const RsvgLibrary *library = loaded.value();
    // librsvg ends the program when an allocation fails while it parses.
    if (!memoryAvailable(need > 0 ? need : svgHandleBytes(document)))
        return notEnoughMemoryToDecode("SVG");
    const RsvgLibrary &l = *library;
    // The stream reads the caller's bytes in place; the handle has parsed them all on return.
    const std::unique_ptr<GInputStream, ObjectUnref> stream(
        l.g_memory_input_stream_new_from_data(document.constData(), gssize(document.size()), nullptr),
        ObjectUnref { library });
    GError *error = nullptr;
    // No GFile: there is no base to resolve a reference against. No RSVG_HANDLE_FLAG_UNLIMITED.
    RsvgHandle *handle
        = l.rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    if (handle == nullptr)
        return Failure::refused(QStringLiteral("the SVG document cannot be drawn (%1)").arg(errorText(l, error)));
    if (!l.rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8 *>(aliasedStyle), std::strlen(aliasedStyle),
                                      &error)) {
        l.g_object_unref(handle);
        return Failure::refused(QStringLiteral("the SVG document cannot be drawn (%1)").arg(errorText(l, error)));
    }
    l.rsvg_handle_set_dpi(handle, 96);
    return std::unique_ptr<RsvgDocument>(new RsvgDocument(l, handle));
}

QSizeF RsvgDocument::drawnExtent() const
{
    RsvgRectangle ink {};
    RsvgRectangle logical {};
    GError *error = nullptr;
    if (!m_library.rsvg_handle_get_geometry_for_element(m_handle, nullptr, &ink, &logical, &error)) {
        m_library.g_clear_error(&error);
        return {};
    }
    const double width = ink.x + ink.width;
    const double height = ink.y + ink.height;
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)))
        return {};
    return { width, height };
}

RsvgDocument::~RsvgDocument()
{
    m_library.g_object_unref(m_handle);
}

bool RsvgDocument::drawTile(uchar *pixels, qsizetype stride, bool opaque, QRect tile, QSize size, QSize natural,
                            QString &failure) const
{
    const RsvgLibrary &l = m_library;
    cairo_surface_t *surface = l.cairo_image_surface_create_for_data(
        pixels, opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, tile.width(), tile.height(), int(stride));
    if (l.cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        l.cairo_surface_destroy(surface);
        return false;
    }
    cairo_t *cr = l.cairo_create(surface);
    bool ok = l.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        l.cairo_translate(cr, -tile.x(), -tile.y());
        l.cairo_scale(cr, double(size.width()) / natural.width(), double(size.height()) / natural.height());
        const RsvgRectangle viewport { 0, 0, double(natural.width()), double(natural.height()) };
        GError *error = nullptr;
        if (!l.rsvg_handle_render_document(m_handle, cr, &viewport, &error))
            failure = errorText(l, error);
        ok = l.cairo_status(cr) != CAIRO_STATUS_NO_MEMORY;
    }
    l.cairo_destroy(cr);
    l.cairo_surface_flush(surface);
    l.cairo_surface_destroy(surface);
    if (opaque) {
        // Cairo leaves the unused byte of its RGB24 as it likes; Qt's RGB32 keeps it at 0xff.
        for (int y = 0; y < tile.height(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(pixels + qsizetype(y) * stride);
            for (int x = 0; x < tile.width(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return ok;
}

} // namespace tessik::decoding::svg
