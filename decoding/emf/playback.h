// SPDX-License-Identifier: MIT
#pragma once

// Playing an enhanced metafile: its 32-bit records read into the values of the GDI
// engine (gdi/engine.h) and drawn by it, so both formats share one GDI model.
// What EMF has and the engine lacks lives here: the object table indexed by the records' own
// numbers, stock objects, paths being built, the arc direction.

#include "bytereader.h"
#include "emfplayer.h"
#include "gdi/bitmaps.h"
#include "gdi/engine.h"

#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace tessik::decoding::emf {

// One record's bytes, from its type on; a read past its end gives 0.
using Record = ByteReader;

// A signed 32-bit value of a record (a coordinate, a size, a mode), kept within a range that
// no real picture leaves, so sums and differences of coordinates cannot overflow.
inline int coord(const Record &r, qint64 pos)
{
    constexpr qint32 limit = 1 << 29;
    return std::clamp(r.i32le(pos), -limit, limit);
}

class Playback
{
public:
    explicit Playback(gdi::Engine &engine);

    // Plays one record; false when playing must stop (the end record, a limit, the budget).
    bool play(quint32 type, const Record &r);

private:
    // player.cpp: state, mapping, shapes and paths
    bool playState(quint32 type, const Record &r);
    bool playShape(quint32 type, const Record &r);
    bool playPath(quint32 type, const Record &r);
    bool poly(quint32 type, const Record &r);
    bool polyPoly(quint32 type, const Record &r);
    bool polyDraw(quint32 type, const Record &r);
    bool arc(quint32 type, const Record &r);
    bool angleArc(const Record &r);
    void worldTransform(quint32 type, const Record &r);
    // The points of a poly record: `count` points from byte `at`, 32- or 16-bit.
    bool points(const Record &r, qint64 at, quint32 count, bool small, std::vector<QPoint> &out) const;

    // objects.cpp
    bool playObject(quint32 type, const Record &r);
    void select(quint32 index);
    void selectPalette(quint32 index);
    const gdi::Object *object(quint32 index) const;
    void store(quint32 index, gdi::Object object);
    bool createBrushFromDib(const Record &r, bool mono);

    // raster.cpp: text, bitmaps, regions and clipping
    bool playText(quint32 type, const Record &r);
    bool text(const Record &r, qint64 at, bool wide, bool advanced);
    bool playBitmap(quint32 type, const Record &r);
    bool playRegion(quint32 type, const Record &r);
    bool gradientFill(const Record &r);
    // The packed DIB of a record: its header at offBmi (cbBmi bytes) and bits at offBits.
    // With `bitsOnly`, a 1-bit DIB is read as its bits alone, black for 0 and white for 1,
    // whatever colour table it has or lacks (as monochrome brushes are).
    // `scanLines` above 0: the bits hold that many rows of the DIB, not as many as its header says.
    gdi::Dib dibAt(const Record &r, qint64 offsetField, quint32 usage, bool bitsOnly = false,
                   qint64 scanLines = 0) const;
    bool regionAt(const Record &r, qint64 at, qint64 size, std::vector<QRect> &rects) const;

    bool skipRecord()
    {
        m_engine.skip();
        return true;
    }

    // When a path is being built, shapes go into it instead of being drawn.
    bool inPath() const { return m_pathOpen; }
    QPointF pathStart();

    gdi::Engine &m_engine;
    std::vector<gdi::Object> m_objects; // by the records' object numbers
    quint32 m_palette = 0; // the selected palette's number, 0 for the default one
    bool m_pathOpen = false;
    QPainterPath m_path;
};

} // namespace tessik::decoding::emf
