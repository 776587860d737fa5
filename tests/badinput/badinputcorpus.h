// SPDX-License-Identifier: MIT
#pragma once

// The bad-input corpus, tests/data/bad-input/<kind>/, and what must become of each file: the
// one table both the decoding test (tests/badinput) and the window's test read.

namespace tessik::test {

enum class Outcome {
    Refused, // decoding fails; the message names the file and contains `reason`
    Drawn, // the picture decodes leniently and becomes a page
    Text, // an ascii picture file: read, and its characters written as a page
};

struct BadInput
{
    const char *file; // relative to tests/data/bad-input
    Outcome outcome;
    const char *reason = ""; // for Refused: a phrase the message must contain
};

inline constexpr BadInput BadInputCorpus[] = {
    // Bitmaps
    { "bmp/bit-count-of-seven.bmp", Outcome::Refused, "7 bits a pixel, which no bitmap uses" },
    { "bmp/claims-20000-by-20000-pixels.bmp", Outcome::Refused,
      "at most 32768 pixels a side and 268435456 pixels in all" },
    { "bmp/claims-40000-pixels-a-side.bmp", Outcome::Refused, "at most 32768 pixels a side" },
    { "bmp/claims-more-pixels-than-the-file-holds.bmp", Outcome::Refused,
      "truncated (pixel data ends after 0 of 3000 rows)" },
    { "bmp/header-size-of-a-gigabyte.bmp", Outcome::Refused, "unknown size" },
    { "bmp/negative-width.bmp", Outcome::Refused, "negative width" },
    { "bmp/only-the-file-header.bmp", Outcome::Refused, "ends inside the bitmap header" },
    { "bmp/palette-claims-a-million-colours.bmp", Outcome::Refused,
      "palette of 1000000 colours, more than the file holds" },
    { "bmp/pixel-offset-past-the-end.bmp", Outcome::Refused, "truncated" },
    // found by fuzzing: a stored PNG is taken at its own size, whatever the bitmap header says
    { "bmp/png-inside-smaller-than-the-header-says.bmp", Outcome::Drawn },
    { "bmp/rle8-delta-past-the-picture.bmp", Outcome::Refused, "past the edge of the picture" },
    { "bmp/rle8-run-past-the-row.bmp", Outcome::Refused, "runs past the end of row 1" },
    { "bmp/rle8-without-an-end-mark.bmp", Outcome::Refused, "run-length data ends after 0 of 2 rows" },
    { "bmp/two-colour-planes.bmp", Outcome::Refused, "2 colour planes" },
    { "bmp/zero-height.bmp", Outcome::Refused, "no pixels" },
    // Icons
    { "ico/claims-65535-images.ico", Outcome::Refused, "65535 images, more than the 1024 Tessik reads" },
    // found by fuzzing, blamed for the memory the PNG chunk file below had taken just before
    { "ico/images-of-256-and-48-with-no-planes.ico", Outcome::Drawn },
    { "ico/damaged-png-image.ico", Outcome::Refused, "PNG image data is damaged (32 bytes cannot hold 256 x 256" },
    { "ico/directory-ends-early.ico", Outcome::Refused, "list of images ends early" },
    { "ico/image-size-wraps-around.ico", Outcome::Refused, "image 1 of 1 lies outside it" },
    { "ico/no-images.ico", Outcome::Refused, "holds no images" },
    { "ico/only-image-lies-past-the-end.ico", Outcome::Refused, "image 1 of 1 lies outside it" },
    { "ico/png-image-claims-100000-pixels-a-side.ico", Outcome::Refused,
      "100000 x 100000 pixels, more than Tessik reads" },
    // found by fuzzing: libpng allocated the 1.3 GB the chunk claimed before reading it
    { "ico/png-text-chunk-claims-1.3-gigabytes.ico", Outcome::Refused,
      "the PNG chunk \"tEXt\" claims 1392508965 bytes, 193 are left" },
    // Metafiles: the player stops at a damaged record or draws what it can
    { "wmf/dibbitblt-claims-a-huge-bitmap.wmf", Outcome::Drawn },
    { "wmf/exttextout-dx-and-rect-missing.wmf", Outcome::Drawn },
    { "wmf/flood-fill-everywhere.wmf", Outcome::Drawn },
    { "wmf/flood-fill-repeated-thousands-of-times.wmf", Outcome::Drawn },
    { "wmf/font-face-without-terminator.wmf", Outcome::Drawn },
    { "wmf/object-table-full-churned.wmf", Outcome::Drawn },
    { "wmf/pattern-brush-bitmap16-too-short.wmf", Outcome::Drawn },
    { "wmf/pattern-brush-converted-for-every-shape.wmf", Outcome::Drawn },
    { "wmf/polygon-count-past-the-record.wmf", Outcome::Drawn },
    { "wmf/polypolygon-counts-past-the-record.wmf", Outcome::Drawn },
    { "wmf/polypolygon-edges-across-every-row.wmf", Outcome::Drawn },
    // each polygon's outline, 3,000 segments across the picture, took Qt's stroker a second
    { "wmf/polygon-zigzags-across-the-picture.wmf", Outcome::Drawn },
    { "wmf/record-of-zero-words.wmf", Outcome::Refused, "record 1 at byte 18 of the Windows metafile is damaged" },
    { "wmf/record-past-the-end.wmf", Outcome::Refused, "runs past the end of the file" },
    { "wmf/region-scans-past-the-record.wmf", Outcome::Drawn },
    { "wmf/restore-without-save.wmf", Outcome::Drawn },
    { "wmf/rle-delta-past-the-bitmap.wmf", Outcome::Drawn },
    { "wmf/scale-extent-by-zero.wmf", Outcome::Drawn },
    { "wmf/select-and-delete-objects-never-made.wmf", Outcome::Drawn },
    { "wmf/stretchdib-claims-a-huge-bitmap.wmf", Outcome::Drawn },
    // found by fuzzing: the first text drawn makes the font system keep memory for good
    // (reported as a leak in GLib, not ours; suppressed in fuzz/lsan.supp)
    { "wmf/text-in-a-face-that-is-not-installed.wmf", Outcome::Drawn },
    { "wmf/textout-longer-than-its-record.wmf", Outcome::Drawn },
    { "wmf/window-extent-of-one-with-huge-coordinates.wmf", Outcome::Drawn },
    // Enhanced metafiles: refused at a damaged header or record or beyond a limit, or drawn
    // leniently, the records that cannot be used skipped
    // found by fuzzing: Qt's region of a polygon reaching far outside the picture kept memory
    { "emf/clip-path-far-outside-the-picture.emf", Outcome::Drawn },
    { "emf/clip-path-far-outside-with-an-unknown-mode.emf", Outcome::Drawn },
    { "emf/clip-region-count-past-the-record.emf", Outcome::Drawn },
    { "emf/emf-plus-record-size-past-the-comment.emf", Outcome::Drawn },
    // found by fuzzing: the text rectangle's right edge was moved one past the largest number
    { "emf/exttextout-rectangle-at-the-largest-coordinate.emf", Outcome::Drawn },
    { "emf/exttextout-spacing-array-past-the-record.emf", Outcome::Drawn },
    { "emf/exttextout-string-past-the-record.emf", Outcome::Drawn },
    { "emf/header-size-past-the-end.emf", Outcome::Refused,
      "the enhanced metafile's header is damaged (it claims to be 100,000 bytes long" },
    // found by fuzzing: the part of the source outside the bitmap was copied, at any size
    { "emf/maskblt-of-a-huge-height.emf", Outcome::Drawn },
    { "emf/maskblt-source-far-outside-its-bitmap.emf", Outcome::Drawn },
    { "emf/object-number-beyond-the-table.emf", Outcome::Refused,
      "record 2 at byte 108 of the enhanced metafile (EMR_CREATEBRUSHINDIRECT) makes object number 70,000" },
    { "emf/only-the-header-start.emf", Outcome::Refused, "the enhanced metafile is truncated" },
    { "emf/path-filled-without-begin.emf", Outcome::Drawn },
    { "emf/polygon-count-past-the-record.emf", Outcome::Drawn },
    { "emf/polypolygon-counts-disagree-with-the-total.emf", Outcome::Drawn },
    // a second of Qt's stroker a record, never paid for: 166 records of 2 MB took three minutes
    { "emf/polyline16-zigzags-across-the-picture.emf", Outcome::Drawn },
    { "emf/polypolygon16-zigzags-across-the-picture.emf", Outcome::Drawn },
    { "emf/record-of-four-bytes.emf", Outcome::Refused,
      "record 2 at byte 108 of the enhanced metafile (EMR_RECTANGLE) is damaged" },
    { "emf/record-past-the-end.emf", Outcome::Refused,
      "(EMR_RECTANGLE) runs past the end of the file (it claims 4,000 bytes, 24 are left)" },
    { "emf/restore-without-save.emf", Outcome::Drawn },
    { "emf/saves-nested-too-deep.emf", Outcome::Refused, "nests saved drawing states more than 1024 deep" },
    { "emf/select-and-delete-objects-never-made.emf", Outcome::Drawn },
    { "emf/stretchdibits-bitmap-offset-past-the-record.emf", Outcome::Drawn },
    { "emf/stretchdibits-claims-a-huge-bitmap.emf", Outcome::Drawn },
    // found by fuzzing: a turn under a mapping squashed a million times one way made Qt's glyph
    // cache crash; such a turn is left out
    { "emf/text-turned-by-a-squashed-mapping.emf", Outcome::Drawn },
    // found by fuzzing: text spaced by huge amounts moved the current position past the largest
    // coordinate (a signed overflow); the position now stops there
    { "emf/text-moving-the-current-position-past-the-largest-coordinate.emf", Outcome::Drawn },
    { "emf/world-transform-of-infinities.emf", Outcome::Drawn },
    // Files of the wrong kind or name, cut short, or empty
    { "page/empty.bmp", Outcome::Refused, "the file is empty" },
    // once a whole 16 x 16 picture: Qt's reader filled the rows it never got from those above
    { "page/gif-interlaced-and-cut-inside-its-image-data.gif", Outcome::Refused,
      "the file is truncated (the GIF image data ends after 0 of 16 rows)" },
    // a 6 x 5 image at (2, 1) on a 4 x 3 screen: cut off at the screen's edges
    { "page/gif-image-larger-than-its-screen.gif", Outcome::Drawn },
    // giflib takes it for a failed read
    { "page/gif-lzw-code-size-of-nine.gif", Outcome::Refused, "the GIF data is damaged (an LZW code size of 9)" },
    { "page/gif-with-a-huge-screen-and-no-image.gif", Outcome::Refused,
      "65535 x 65535 pixels, more than Tessik reads" },
    { "page/html-named-as-a-metafile.wmf", Outcome::Refused, "not a Windows metafile" },
    // a grey page of 16000 x 16000 pixels from 630 bytes, once
    { "page/jpeg-claims-16000-by-16000-and-ends-early.jpg", Outcome::Refused,
      "truncated (the JPEG data ends before its end marker)" },
    { "page/jpeg-cut-off-after-its-marker.jpg", Outcome::Refused, "truncated (it ends inside the JPEG headers)" },
    // a grey page of 16384 x 16384 pixels and 2.6 GB of memory from 237 bytes, once
    { "page/jpeg-progressive-16384-by-16384-without-scan-data.jpg", Outcome::Refused,
      "truncated (0 bytes of JPEG scan data, too few for 16384 x 16384 pixels, which need at least 786432)" },
    // found by fuzzing: the marker walk gave up at bytes that are not a marker, where libjpeg
    // skips them and reads on
    { "page/jpeg-progressive-16384-by-16384-with-bytes-before-a-marker.jpg", Outcome::Refused,
      "truncated (0 bytes of JPEG scan data, too few for 16384 x 16384 pixels" },
    { "page/png-cut-off-after-its-header.png", Outcome::Refused, "truncated (it ends after 0 bytes of PNG image data" },
    { "page/png-ends-after-its-first-image-data-chunk.png", Outcome::Refused,
      "truncated (the PNG image data ends after 7 of 16 rows)" },
    // libpng printed "libpng error: IDAT: CRC error" on the terminal, beside the message
    { "page/png-image-data-with-a-wrong-checksum.png", Outcome::Refused, "(libpng: IDAT: CRC error)" },
    { "page/png-named-as-a-bitmap.bmp", Outcome::Drawn },
    { "page/text-named-as-a-bitmap.bmp", Outcome::Refused, "not a picture Tessik can read" },
    // SVG and SVGZ: what would make a renderer run away is refused before librsvg reads the
    // document
    { "svg/billion-laughs-entities.svg", Outcome::Refused, "entity expansion limit" },
    // Filters whose cost grows with their parameters are left out where they would pass the
    // budget (the large kernel would abort librsvg).
    { "svg/filter-chain-of-500-blurs.svg", Outcome::Drawn },
    { "svg/filter-convolution-past-400-cells.svg", Outcome::Drawn },
    { "svg/filter-morphology-of-radius-300.svg", Outcome::Drawn },
    { "svg/filter-on-uses-of-uses.svg", Outcome::Drawn },
    { "svg/filter-region-two-billion-wide.svg", Outcome::Drawn },
    { "svg/filter-turbulence-of-100000-octaves.svg", Outcome::Drawn },
    { "svg/groups-nested-100000-deep.svg", Outcome::Refused, "nests its elements more than 256 deep" },
    { "svg/huge-width-and-height.svg", Outcome::Drawn },
    // the image file, the web address and the external entity are never read
    { "svg/image-and-entity-from-outside-the-file.svg", Outcome::Drawn },
    // nor any file an image names however it is spelt or nested (a nested SVG naming the outer
    // file recursed until the stack overflowed; a device was read for ever)
    { "svg/image-named-by-a-fragment-that-is-a-file-name.svg", Outcome::Drawn },
    { "svg/image-named-with-an-upper-case-data-scheme.svg", Outcome::Drawn },
    { "svg/image-naming-a-device.svg", Outcome::Drawn },
    { "svg/image-nesting-an-svg-that-names-a-local-png.svg", Outcome::Drawn },
    { "svg/image-nesting-an-svg-that-names-the-outer-file.svg", Outcome::Drawn },
    { "svg/style-importing-and-painting-from-other-files.svg", Outcome::Drawn },
    // more drawing than a picture is worth: text cut at its limit, drawing stopped at the budget
    { "svg/stroked-text-repeated-45000-times.svg", Outcome::Drawn },
    { "svg/zigzag-paths-repeated-5000-times.svg", Outcome::Drawn },
    // a side of 1e308 is capped, not rounded to one pixel; every gzip member is unpacked
    { "svg/viewbox-of-1e308.svg", Outcome::Drawn },
    { "svg/svgz-of-two-gzip-members.svgz", Outcome::Drawn },
    { "svg/not-svg-xml.svg", Outcome::Refused, "not a picture Tessik can read" },
    { "svg/svgz-cut-short.svgz", Outcome::Refused, "truncated (the SVGZ data ends early)" },
    { "svg/svgz-that-unpacks-to-200-megabytes.svgz", Outcome::Refused, "unpacks to more than 64 MB" },
    { "svg/unclosed-element.svg", Outcome::Refused, "Premature end of document" },
    { "svg/use-that-repeats-itself.svg", Outcome::Drawn },
    { "svg/uses-that-repeat-each-other-a-billion-times.svg", Outcome::Refused, "draws more than 1000000 elements" },
    // TIFF and WebP headers may claim any size: checked before decoding
    { "tga/oversized.tga", Outcome::Refused, "65535 x 65535 pixels, more than Tessik reads" },
    { "tga/truncated-rle.tga", Outcome::Refused, "truncated (the run-length data ends after 1 of 4 rows)" },
    // HEIF, AVIF and JPEG XL: sizes and boxes checked before the libraries decode
    { "heif/claims-40000-by-40000-pixels.heic", Outcome::Refused, "40000 x 40000 pixels, more than Tessik reads" },
    // A grid whose own data asks for a 28777 x 30825 canvas behind a small stored size.
    { "heif/grid-larger-than-its-stated-size.heic", Outcome::Refused, "28777 x 30825 pixels, more than Tessik reads" },
    { "heif/cut-inside-its-meta-box.heic", Outcome::Refused,
      "truncated (the box \"meta\" claims 764 bytes, 583 are left)" },
    { "avif/claims-40000-by-40000-pixels.avif", Outcome::Refused, "40000 x 40000 pixels, more than Tessik reads" },
    // found by fuzzing: the pixels of the largest stored size were counted in 64-bit integers
    { "avif/stored-size-of-4294967295-by-4294967043.avif", Outcome::Refused,
      "4294967295 x 4294967043 pixels, more than Tessik reads" },
    { "avif/cut-inside-its-meta-box.avif", Outcome::Refused,
      "truncated (the box \"meta\" claims 397 bytes, 314 are left)" },
    { "jxl/claims-40000-by-40000-pixels.jxl", Outcome::Refused, "40000 x 40000 pixels, more than Tessik reads" },
    { "jxl/cut-inside-its-frame.jxl", Outcome::Refused, "truncated (the JPEG XL data ends before its picture does)" },
    { "pnm/oversized.pgm", Outcome::Refused, "100000 x 100000 pixels, more than Tessik reads" },
    { "pnm/truncated.ppm", Outcome::Refused, "truncated (the netpbm picture needs 59 bytes, the file has 31)" },
    { "xpm/oversized.xpm", Outcome::Refused, "100000 x 100000 pixels, more than Tessik reads" },
    { "xpm/truncated.xpm", Outcome::Refused, "XPM data cannot be decoded" },
    { "xbm/oversized.xbm", Outcome::Refused, "100000 x 100000 pixels, more than Tessik reads" },
    { "xbm/truncated.xbm", Outcome::Refused, "truncated (the XBM picture needs 8 bytes, the file gives 3)" },
    { "tiff/claims-100000-by-100000-pixels.tif", Outcome::Refused, "100000 x 100000 pixels, more than Tessik reads" },
    { "tiff/claims-16384-by-16384-in-16-bytes.tif", Outcome::Refused, "TIFF data cannot be decoded" },
    // Qt's TIFF reader said only "Unable to read image data"
    { "tiff/grey-levels-of-32-bit-floating-point.tif", Outcome::Refused,
      "it is a TIFF picture of 32-bit floating-point grey levels, and floating-point TIFF pictures are read only as "
      "RGB or RGBA" },
    { "webp/lossless-claims-16384-by-16384-in-13-bytes.webp", Outcome::Refused, "WebP data cannot be decoded" },
    { "webp/riff-header-only.webp", Outcome::Refused, "WebP data cannot be decoded" },
    // libwebp's incremental decoder refused what its whole-picture decoder draws: the rows the
    // page is written from while it is decoded must be the whole picture's all the same
    { "webp/key-frame-tokens-the-incremental-decoder-refuses.webp", Outcome::Drawn },
    // Its frame fails to decode, though the file around it decodes: Qt's reader decodes the
    // frame, and so must the rows
    { "webp/lossless-frame-only-the-whole-file-decodes.webp", Outcome::Refused, "WebP data cannot be decoded" },
    // Ascii picture files
    { "ascii/invalid-utf-8.txt", Outcome::Text },
    { "ascii/markup-and-direction-marks.txt", Outcome::Text },
    { "ascii/nul-bytes-and-lone-returns.txt", Outcome::Text },
    { "ascii/only-line-ends.txt", Outcome::Text },
};

} // namespace tessik::test
