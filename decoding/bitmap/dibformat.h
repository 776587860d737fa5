// SPDX-License-Identifier: MIT
#pragma once

// The numbers of the bitmap formats: the file header's and info headers' sizes, and the two
// ways a DIB without file header is stored. Read by the bitmap decoder's parts and by the
// metafile players' blits.

#include <QtGlobal>

namespace tessik::decoding {

// The bitmap file header ("BM", file size, two reserved words, offset of the pixels).
inline constexpr qint64 bitmapFileHeaderSize = 14;

// The sizes of the info headers a DIB starts with.
inline constexpr quint32 dibCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, 3-byte palette entries
inline constexpr quint32 dibInfoHeaderSize = 40; // Windows 3
inline constexpr quint32 dibV2HeaderSize = 52; // 40 + red, green and blue masks
inline constexpr quint32 dibV3HeaderSize = 56; // 52 + the alpha mask
inline constexpr quint32 dibV4HeaderSize = 108;
inline constexpr quint32 dibV5HeaderSize = 124;
// OS/2 2.x headers may stop after any field from the 16th byte on; 64 bytes is the full one.
inline constexpr quint32 dibOs2MinHeaderSize = 16;
inline constexpr quint32 dibOs2MaxHeaderSize = 64;

// True for the Windows sizes above (40, 52, 56, 108, 124).
constexpr bool isWindowsDibHeaderSize(quint32 size)
{
    return size == dibInfoHeaderSize || size == dibV2HeaderSize || size == dibV3HeaderSize || size == dibV4HeaderSize
        || size == dibV5HeaderSize;
}

// True for every header size this decoder reads: the core, Windows and OS/2 2.x ones.
constexpr bool isDibHeaderSize(quint32 size)
{
    return size == dibCoreHeaderSize || isWindowsDibHeaderSize(size)
        || (size >= dibOs2MinHeaderSize && size <= dibOs2MaxHeaderSize);
}

// How a device-independent bitmap without file header is stored.
enum class DibLayout {
    // header, masks, palette, then the pixels straight after (a .dib file, a clipboard DIB)
    Standalone,
    // as inside an icon or cursor: the height field is twice the picture's height, and the
    // colour pixels are followed by a 1-bit AND mask (rows padded to 32 bits, bottom-up; a 1
    // bit makes the pixel transparent). 32-bit images use their fourth byte as alpha unless it
    // is 0 in every pixel, in which case the AND mask is used. Only uncompressed images.
    IconImage,
};

} // namespace tessik::decoding
