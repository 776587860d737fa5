// SPDX-License-Identifier: MIT
#pragma once

// Our own player for enhanced metafiles (EMF), the 32-bit successor of the Windows metafile:
// it reads the file's records, checks every one against the file's bounds, and draws them onto
// a QPainter at any size with the same GDI model as the Windows metafile player.
//
// Reading (readEmf) walks every record once without drawing: it refuses a damaged header or a
// record that runs past the end of the file or past the limits below, naming the record by its
// number, its byte offset and its type. Playing (EmfPicture::play) then draws the records,
// stretched over the size asked for, without antialiasing, so flat clip art keeps its colours.
//
// Natural size: the header's frame (0.01 mm, both edges inside) at 96 dots per inch; when the
// frame is empty, the header's bounds (pixels of the reference device) at that device's
// resolution; 256 x 256 when both are empty. A longer side over maxEmfNaturalSide is scaled
// down to that, keeping the shape.
//
// Comments holding EMF+ records (the GDI+ drawing some programs put beside or instead of the
// plain records): a file whose EMF+ header says it holds EMF+ only is drawn from its EMF+
// records by the EMF+ player (emfplus/emfplusplayer.h), the plain records among them drawn in
// their turn; a dual file (the whole picture in both kinds), or one whose EMF+ part has no
// header, is drawn from its plain records, as GDI plays it, its EMF+ records counted only.
// Records the player does not draw are skipped and counted, as are records too short for
// their kind and references to objects that do not exist: glyph-index text and SmallTextOut,
// parallelogram blits, OpenGL records, escapes, colour spaces and profiles, font mapping
// records. Text inside a path is left out of the path.
//
// The world transform (SetWorldTransform, ModifyWorldTransform) is applied by the engine:
// folded into its mapping when it only scales and moves, otherwise as a transform of the
// painter, so rotated and sheared drawing lands where it belongs; clip rectangles stay upright
// in the output under a rotation. Regions of EXTSELECTCLIPRGN count in pixels of the reference
// device; those of the region-drawing records in logical units.
//
// The parts: reader.cpp (this header: reading, limits, natural size), records.h (the format's
// numbers and record names), playback.h with player.cpp (state, mapping, shapes, paths),
// objects.cpp (pens, brushes, fonts, palettes, stock objects) and raster.cpp (text, bitmaps,
// gradients, regions and clipping). The drawing itself is the GDI engine's
// (gdi/engine.h), with the calls EMF adds in gdi/enhanced.cpp.

#include "decodingsupport.h"
#include "picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace tessik::decoding {

// Limits on what an enhanced metafile may ask for; a file beyond one is refused, naming it.
inline constexpr qint64 maxEmfRecords = 1'000'000; // records in the file
inline constexpr int maxEmfObjects = 16384; // object table slots (indices 1 ... 16383)
inline constexpr qint64 maxEmfPoints = 10'000'000; // points of all lines, shapes and paths
inline constexpr qint64 maxEmfTextCharacters = 1'000'000; // characters of all text records
inline constexpr int maxEmfSaveDepth = 1024; // SaveDC nesting
inline constexpr int maxEmfNaturalSide = maxVectorNaturalSide; // pixels, see above

// An enhanced metafile read and checked, ready to be played at any size. Immutable; shareable.
class EmfPicture final : public VectorPicture
{
public:
    QSize naturalSize() const override { return m_natural; }

    // Draws the picture's frame stretched over the rectangle (0, 0, size) of the painter's
    // device, a QImage already filled with the background; the painter's transform is ignored
    // and its state restored after. Drawing stops when its work budget is spent (as for
    // Windows metafiles), so a hostile file cannot make it run on.
    DrawReport draw(QPainter &painter, QSize size, const DrawStop *stop = nullptr) const override
    {
        return draw(painter, size, 0.0, stop);
    }
    // The same with a budget of `budget` pixels written (0: the engine's own), for the fuzz
    // target, whose instrumented code runs tens of times slower.
    DrawReport draw(QPainter &painter, QSize size, double budget, const DrawStop *stop = nullptr) const;

    struct Record
    {
        quint32 offset; // of the record's first byte (its type) from the start of the file
        quint32 size; // bytes, the type and size words included
        quint32 type;
    };
    struct Header
    {
        QRect bounds; // reference device pixels, edges inside
        QRect frame; // 0.01 mm, edges inside
        QSize device; // the reference device in pixels
        QSizeF millimeters; // and in millimetres (from micrometres when the header has them)
        int handles = 0; // object table size the header claims
    };

    const std::vector<Record> &records() const { return m_records; }
    qint64 recordCount() const { return qint64(m_records.size()); }
    // The EMF+ records found in comments, skipped.
    qint64 emfPlusRecords() const { return m_emfPlus; }
    // Whether the picture is drawn from its EMF+ records (a file of EMF+ only).
    bool drawsEmfPlus() const { return m_emfPlusOnly; }

private:
    friend struct EmfReader;
    QByteArray m_bytes;
    std::vector<Record> m_records;
    Header m_header;
    QRectF m_deviceFrame;
    QSize m_natural;
    qint64 m_emfPlus = 0;
    bool m_emfPlusSeen = false;
    bool m_emfPlusOnly = false;
    bool m_emfPlusHeaderless = false; // EMF+ records with no EMF+ header before them
};

// The outcome of reading an enhanced metafile: the picture (never null), or why it was refused
// (a phrase that completes "Cannot read <file>: ...").
using EmfReadResult = Result<std::shared_ptr<const EmfPicture>>;

// True when `bytes` starts like an enhanced metafile: a header record (type 1) holding the
// signature " EMF" at byte 40.
bool looksLikeEmf(QByteArrayView bytes);

// Reads and checks a whole enhanced metafile. Refuses, with the reason: a header that is
// truncated or damaged, a record shorter than its own type and size or running past the end
// of the data, and a file beyond the limits above. Never reads outside `bytes`.
EmfReadResult readEmf(const QByteArray &bytes);

} // namespace tessik::decoding
