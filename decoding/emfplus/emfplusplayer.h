// SPDX-License-Identifier: MIT
#pragma once

// Our own player for EMF+, the GDI+ drawing that enhanced metafiles carry in comments (the
// "EMF+" signature): a file of EMF+ only (its EMF+ header not marked dual) is drawn from these
// records; a dual file, which also holds the whole picture as plain records, is drawn from its
// plain records, as GDI plays it.
//
// The records draw on the same painter as the plain records, in file order, so the plain
// records after a GetDC (GDI+ handing the drawing over to GDI) land where they belong. Every
// call that draws pays for what it costs before it draws, into the same drawing budget as the
// plain records (gdi/engine.h, gdi/drawingcost.h), and looks at the stop flag; shapes are drawn
// without antialiasing, as the plain records are, whatever the file's hints say. Records the
// player does not draw (glyph-index text, effects, terminal-server records) and damaged ones
// are counted as skipped, and images holding a metafile are left out, so that the
// partial-drawing note names them.
//
// Coordinates: world units go through the world transform, the page transform (page unit and
// scale, at the EMF+ header's dots per inch) and the containers begun, to pixels of the
// reference device, whose frame (the EMF header's) is stretched over the output.
//
// The parts: records.h (the numbers), geometry.* (points, paths, curves, regions), objects.*
// (the object table and pens, fonts, formats), brushes.* and images.cpp (brushes and images),
// state.cpp (transforms, saved states, containers, clipping), drawing.cpp (shapes and images),
// text.cpp (strings and driver strings), player.cpp (the record walk and dispatch).

#include "brushes.h"
#include "bytereader.h"
#include "gdi/drawingcost.h"
#include "gdi/engine.h"
#include "objects.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <optional>
#include <vector>

namespace tessik::decoding::emfplus {

// Limits EMF+ drawing is held to, beyond the drawing budget.
inline constexpr qint64 maxObjectBytes = 64 * 1024 * 1024; // one object, continued records put together
inline constexpr qint64 maxPoints = 10'000'000; // points of all shapes and paths drawn
inline constexpr qint64 maxPathPoints = 1'000'000; // points of one path
inline constexpr qint64 maxImagePixels = 64 * 1024 * 1024; // pixels of one image
inline constexpr qint64 maxCharacters = 1'000'000; // characters of all text drawn
inline constexpr int maxStateDepth = 1024; // saved states and containers

// Whether `comment` (an EMR_COMMENT record from its type on) holds EMF+ records.
bool isEmfPlusComment(const ByteReader &comment);

// The EMF+ header at the start of the first EMF+ comment, if there is one: whether it marks
// the file dual.
std::optional<bool> emfPlusHeaderDual(const ByteReader &comment);

class Player
{
public:
    // Draws onto `painter` (null: nothing is drawn) over (0, 0, out), the reference device's
    // `deviceFrame` (its pixels) stretched over it. `engine` holds the budget and the report.
    Player(gdi::Engine &engine, QPainter *painter, QSize out, const QRectF &deviceFrame);

    // Plays the EMF+ records of one comment; false when drawing must stop (the budget, a stop,
    // a limit).
    bool playComment(const ByteReader &comment);

    // How many times an image holding a metafile was to be drawn: such images are left out
    // (they are not counted as records not drawn; the note names them).
    qint64 metafileImagesLeftOut() const { return m_metafileImages; }

private:
    bool play(quint16 type, quint16 flags, const ByteReader &data);

    // state.cpp
    struct State
    {
        QTransform world;
        int pageUnit = 1;
        double pageScale = 1;
        QTransform base; // the containers begun: page space to reference pixels
        std::optional<QPainterPath> clip; // output pixels; none: everything
    };
    bool playState(quint16 type, quint16 flags, const ByteReader &data);
    bool playClip(quint16 type, quint16 flags, const ByteReader &data);
    bool setWorld(const QTransform &world);
    bool pushState(quint32 index, const State &saved);
    void popState(quint32 index);
    QTransform page() const;
    QTransform toOutput() const { return m_state.world * page() * m_state.base * m_deviceToOutput; }
    double unitToPixels(int unit, bool vertical = false) const;
    QRectF everything() const { return QRectF(-1, -1, m_out.width() + 2, m_out.height() + 2); }

    // drawing.cpp
    bool playShape(quint16 type, quint16 flags, const ByteReader &data);
    bool playImage(quint16 type, quint16 flags, const ByteReader &data);
    // The brush a fill record names: a colour (flag S) or a brush object.
    std::optional<Brush> brushOf(quint16 flags, quint32 id) const;
    // Fills a path in world units; false when drawing must stop.
    bool fillWorld(const QPainterPath &world, const Brush &brush, const std::optional<QPainterPath> &within = {});
    bool fillOutput(const QPainterPath &output, const OutputBrush &brush);
    bool strokeWorld(const QPainterPath &world, const Pen &pen);
    bool countPoints(qint64 n);
    // Sets the painter up for one drawing call (its state saved: end with m_painter->restore()).
    void begin();
    bool spend(double work) { return m_engine.spendOnShape(work); }
    bool skip()
    {
        m_engine.skip();
        return true;
    }

    // text.cpp
    bool playText(quint16 type, quint16 flags, const ByteReader &data);
    // The em size of a font in world units; 0 when it cannot be drawn.
    double emInWorld(const Font &font) const;

    gdi::Engine &m_engine;
    QPainter *m_painter;
    QSize m_out;
    QTransform m_deviceToOutput;
    double m_dpiX = 96, m_dpiY = 96;
    bool m_video = true;
    bool m_ended = false;
    State m_state;
    std::vector<std::pair<quint32, State>> m_stack;
    qint64 m_statesBeyondCap = 0;
    ObjectTable m_objects;
    gdi::DrawingCost m_cost;
    qint64 m_points = 0;
    qint64 m_characters = 0;
    qint64 m_metafileImages = 0;
};

} // namespace tessik::decoding::emfplus
