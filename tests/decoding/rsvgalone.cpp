// SPDX-License-Identifier: MIT
#include <librsvg/rsvg.h>

#include "rsvgalone.h"

#include <QFile>

namespace tessik::test {

QImage drawnByLibrsvgAlone(const QString &path, QSize size)
{
    GError *error = nullptr;
    RsvgHandle *handle = rsvg_handle_new_from_file(QFile::encodeName(path).constData(), &error);
    if (handle == nullptr) {
        g_clear_error(&error);
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    cairo_surface_t *surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_RGB24, size.width(),
                                                                   size.height(), int(image.bytesPerLine()));
    cairo_t *cr = cairo_create(surface);
    const RsvgRectangle viewport { 0, 0, double(size.width()), double(size.height()) };
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
        g_clear_error(&error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    return image;
}

} // namespace tessik::test
