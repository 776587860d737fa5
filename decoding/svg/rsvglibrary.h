// SPDX-License-Identifier: MIT
#pragma once

// librsvg and the cairo and GLib functions its drawing needs, loaded the first time an SVG
// picture is read rather than when the program starts: librsvg brings cairo, pango, GIO,
// gdk-pixbuf and libxml2, some twenty libraries that every run (a bitmap's page from the
// command line too) would otherwise map and relocate at start-up. The table holds the functions
// the renderer calls, under their own names; the headers give their types.
//
// librsvg's and GIO's headers name struct members "signals", which Qt's headers turn into a
// keyword: include this header before any of Qt's.

#include <librsvg/rsvg.h>

#include "result.h"

#include <QString>

namespace tessik::decoding::svg {

#define TESSIK_RSVG_FUNCTIONS(X)                                                                                       \
    X(rsvg_handle_new_from_stream_sync)                                                                                \
    X(rsvg_handle_set_stylesheet)                                                                                      \
    X(rsvg_handle_set_dpi)                                                                                             \
    X(rsvg_handle_get_geometry_for_element)                                                                            \
    X(rsvg_handle_render_document)

#define TESSIK_CAIRO_FUNCTIONS(X)                                                                                      \
    X(cairo_image_surface_create_for_data)                                                                             \
    X(cairo_surface_status)                                                                                            \
    X(cairo_surface_flush)                                                                                             \
    X(cairo_surface_destroy)                                                                                           \
    X(cairo_create)                                                                                                    \
    X(cairo_status)                                                                                                    \
    X(cairo_translate)                                                                                                 \
    X(cairo_scale)                                                                                                     \
    X(cairo_destroy)

#define TESSIK_GLIB_FUNCTIONS(X)                                                                                       \
    X(g_error_free)                                                                                                    \
    X(g_clear_error)

#define TESSIK_GOBJECT_FUNCTIONS(X) X(g_object_unref)

#define TESSIK_GIO_FUNCTIONS(X) X(g_memory_input_stream_new_from_data)

#define TESSIK_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

struct RsvgLibrary
{
    TESSIK_RSVG_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
    TESSIK_CAIRO_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
    TESSIK_GLIB_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
    TESSIK_GOBJECT_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
    TESSIK_GIO_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
};

#undef TESSIK_LIBRARY_MEMBER

// The library, loaded on first use (once for the program, from any thread), or why it cannot be
// loaded ("it is an SVG picture, and the library that reads it cannot be loaded (on Debian it
// comes with librsvg2-2): ...").
Result<const RsvgLibrary *> rsvgLibrary();

} // namespace tessik::decoding::svg
