// SPDX-License-Identifier: MIT
#pragma once

// libheif, libavif and libjxl, loaded the first time a picture of theirs is read rather than
// when the program starts: together with the codecs they bring (x265, libde265, aom, dav1d,
// highway, brotli, lcms) they take some 45 MB of address space and a few of memory, which every
// run would pay, and which a run under a memory limit (ulimit -v, a batch's budget) could not
// spend on its pictures. Each table holds the library's functions the readers call, under
// their own names; the headers give their types.

#include <avif/avif.h>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>

#include "result.h"
#include "sharedlibrary.h"

#include <QString>

namespace tessik::decoding {

#define TESSIK_HEIF_FUNCTIONS(X)                                                                                       \
    X(heif_init)                                                                                                       \
    X(heif_context_alloc)                                                                                              \
    X(heif_context_free)                                                                                               \
    X(heif_context_set_maximum_image_size_limit)                                                                       \
    X(heif_context_read_from_memory_without_copy)                                                                      \
    X(heif_context_get_primary_image_handle)                                                                           \
    X(heif_image_handle_release)                                                                                       \
    X(heif_image_handle_get_ispe_width)                                                                                \
    X(heif_image_handle_get_ispe_height)                                                                               \
    X(heif_image_handle_get_width)                                                                                     \
    X(heif_image_handle_get_height)                                                                                    \
    X(heif_image_handle_is_premultiplied_alpha)                                                                        \
    X(heif_image_handle_has_alpha_channel)                                                                             \
    X(heif_image_handle_get_luma_bits_per_pixel)                                                                       \
    X(heif_image_handle_get_list_of_metadata_block_IDs)                                                                \
    X(heif_image_handle_get_metadata_size)                                                                             \
    X(heif_image_handle_get_metadata)                                                                                  \
    X(heif_decoding_options_alloc)                                                                                     \
    X(heif_decoding_options_free)                                                                                      \
    X(heif_decode_image)                                                                                               \
    X(heif_image_release)                                                                                              \
    X(heif_image_get_width)                                                                                            \
    X(heif_image_get_height)                                                                                           \
    X(heif_image_get_plane_readonly)

#define TESSIK_AVIF_FUNCTIONS(X)                                                                                       \
    X(avifDecoderCreate)                                                                                               \
    X(avifDecoderDestroy)                                                                                              \
    X(avifDecoderSetIOMemory)                                                                                          \
    X(avifDecoderParse)                                                                                                \
    X(avifDecoderNextImage)                                                                                            \
    X(avifRGBImageSetDefaults)                                                                                         \
    X(avifImageYUVToRGB)                                                                                               \
    X(avifResultToString)

#define TESSIK_JXL_FUNCTIONS(X)                                                                                        \
    X(JxlDecoderCreate)                                                                                                \
    X(JxlDecoderDestroy)                                                                                               \
    X(JxlDecoderSubscribeEvents)                                                                                       \
    X(JxlDecoderSetParallelRunner)                                                                                     \
    X(JxlDecoderSetKeepOrientation)                                                                                    \
    X(JxlDecoderSetUnpremultiplyAlpha)                                                                                 \
    X(JxlDecoderSetInput)                                                                                              \
    X(JxlDecoderProcessInput)                                                                                          \
    X(JxlDecoderGetBasicInfo)                                                                                          \
    X(JxlDecoderImageOutBufferSize)                                                                                    \
    X(JxlDecoderSetImageOutBuffer)

#define TESSIK_JXL_THREADS_FUNCTIONS(X)                                                                                \
    X(JxlThreadParallelRunner)                                                                                         \
    X(JxlThreadParallelRunnerCreate)                                                                                   \
    X(JxlThreadParallelRunnerDestroy)

#define TESSIK_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

struct HeifLibrary
{
    TESSIK_HEIF_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
};

struct AvifLibrary
{
    TESSIK_AVIF_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
};

struct JxlLibrary
{
    TESSIK_JXL_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
    TESSIK_JXL_THREADS_FUNCTIONS(TESSIK_LIBRARY_MEMBER)
};

#undef TESSIK_LIBRARY_MEMBER

// The library, loaded on first use (once for the program, from any thread), or why it cannot be
// loaded ("it is a HEIF picture, and libheif (libheif1) cannot be loaded: ...", or a want of
// memory). libheif is initialised (heif_init) once loaded.
Result<const HeifLibrary *> heifLibrary();
Result<const AvifLibrary *> avifLibrary();
Result<const JxlLibrary *> jxlLibrary();

} // namespace tessik::decoding
