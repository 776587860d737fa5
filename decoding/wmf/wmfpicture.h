// SPDX-License-Identifier: MIT
#pragma once

// Our own player for Windows metafiles (WMF), placeable and plain: it reads the file's records,
// checks every one against the file's bounds, and draws them onto a QPainter at any size.
// Qt has no reader for these files, so this is the only way Tessik shows them.
//
// Reading (readWmf) walks every record once without drawing: it refuses a damaged header or a
// record that runs past the end of the file, enforces the limits below, and works out the
// picture's natural size. Drawing (WmfPicture::draw) then plays the same records, stretched
// over the size asked for, without antialiasing, the way the system's own drawing does, so flat
// clip art keeps its exact colours.
//
// Natural size at 96 dots per inch:
// - placeable files: the bounding box of the placeable header, |right - left| x |bottom - top|
//   units at the header's units per inch (1440 when it says 0);
// - plain files that set a window extent in the (an)isotropic mapping modes before drawing
//   anything: that window; its units are pixels, or twips (1440 an inch) when its longer side
//   is over 2048 units;
// - other plain files: the bounding box of everything they draw (text estimated from its font
//   height, without fonts), in pixels, or in twips when its longer side is over 2048 units (the
//   mapping modes with fixed units convert to 96-dpi pixels); 256 x 256 when they draw nothing.
// A natural size whose longer side is over maxWmfNaturalSide is scaled down to that, keeping
// its shape.
//
// Records the player does not draw (escapes, printer control, unknown functions, glyph-index
// text, bitmaps of 4 or 8 bits without a palette...) are skipped and counted, as are records
// too short for their kind and references to objects that do not exist.
//
// Text needs a QGuiApplication (Qt's font database); without one, text records are skipped.
//
// The folder's parts: records.h (the format's numbers, the parameter reader), dispatch.cpp
// (records to engine calls, by group), engine.h (the GDI drawing model: mapping, state,
// budget) with shapes.cpp, clipping.cpp, text.cpp and blits.cpp, objects.h (the object table),
// creation.cpp (object records), bitmaps.h, rasterops.h, textencoding.h, and reader.cpp (this
// header: reading and the natural size).

#include "decodingsupport.h"
#include "gdi/engine.h"
#include "picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace tessik::decoding {

// Limits on what a metafile may ask for; a file beyond one is refused, naming the limit.
inline constexpr qint64 maxWmfRecords = 1'000'000; // records in the file
inline constexpr int maxWmfObjects = 16384; // objects alive at once
inline constexpr qint64 maxWmfPoints = 10'000'000; // points of all lines and shapes
inline constexpr int maxWmfSaveDepth = 1024; // SaveDC nesting
inline constexpr int maxWmfNaturalSide = maxVectorNaturalSide; // pixels, see above

// A metafile read and checked, ready to be drawn at any size. Immutable; safe to share.
class WmfPicture final : public VectorPicture
{
public:
    QSize naturalSize() const override { return m_natural; }

    // Draws the metafile stretched over the rectangle (0, 0, size) of the painter's device.
    // The device should be a QImage (raster operations need Qt's raster engine) already filled
    // with the background; the painter's transform is ignored and its state restored after.
    // Drawing stops when its work budget (about 2^28 pixels touched, or 16 times the target's
    // pixels if that is more) is spent, so a hostile file cannot make it run on.
    DrawReport draw(QPainter &painter, QSize size, const DrawStop *stop = nullptr) const override;
    // The same with a budget of `budget` pixels written instead, for the fuzz target (whose
    // instrumented code runs tens of times slower).
    DrawReport draw(QPainter &painter, QSize size, double budget, const DrawStop *stop = nullptr) const;

    // The number of records the reading pass skipped as unsupported or unusable.
    qint64 skippedRecords() const { return m_skipped; }

private:
    friend struct WmfReader;
    struct Record
    {
        quint32 offset; // of the record's parameters, in bytes from the start of the file
        quint32 words; // parameter words (record size minus the 3-word header)
        quint16 function;
    };
    // Plays every record into `engine` until one stops it.
    void play(gdi::Engine &engine) const;

    QByteArray m_bytes;
    std::vector<Record> m_records;
    gdi::Frame m_frame;
    QSize m_natural;
    int m_objectSlots = 0; // initial object table size
    qint64 m_skipped = 0;
};

// The outcome of reading a metafile: the picture (never null), or why it was refused (a phrase
// that completes "Cannot read <file>: ...").
using WmfReadResult = Result<std::shared_ptr<const WmfPicture>>;

// True when `bytes` starts like a Windows metafile: the placeable key 0x9AC6CDD7, or a metafile
// header of type 1 or 2 that is 9 words long.
bool looksLikeWmf(QByteArrayView bytes);

// Reads and checks a whole metafile. Refuses, with the reason: a header that is truncated or
// damaged, a record shorter than its own header or running past the end of the data, and a file
// beyond the limits above. Never reads outside `bytes`.
WmfReadResult readWmf(const QByteArray &bytes);

} // namespace tessik::decoding
