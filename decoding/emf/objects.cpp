// SPDX-License-Identifier: MIT
// The object records of an enhanced metafile: pens (also extended ones), brushes (also from
// DIBs), fonts, palettes, and selecting and deleting them, stock objects included. Objects are
// kept by the numbers the records give them; selecting one copies it into the drawing state.

#include "gdi/bitmaps.h"
#include "playback.h"
#include "records.h"

#include <new>

namespace tessik::decoding::emf {

namespace {

// Stock objects: the index with its high bit set.
enum Stock : quint32 {
    whiteBrush = 0,
    ltGrayBrush = 1,
    grayBrush = 2,
    dkGrayBrush = 3,
    blackBrush = 4,
    nullBrush = 5,
    whitePen = 6,
    blackPen = 7,
    nullPen = 8,
    oemFixedFont = 10,
    defaultPalette = 15,
    defaultGuiFont = 17,
    dcBrush = 18,
    dcPen = 19,
};

gdi::BrushObject solidBrush(QRgb color)
{
    gdi::BrushObject b;
    b.style = gdi::brush::solid;
    b.color = color;
    return b;
}

gdi::PenObject solidPen(QRgb color, quint16 style = gdi::pen::solid)
{
    gdi::PenObject p;
    p.style = style;
    p.width = 0;
    p.color = color;
    return p;
}

} // namespace

const gdi::Object *Playback::object(quint32 index) const
{
    if (index >= m_objects.size() || std::holds_alternative<std::monostate>(m_objects[index]))
        return nullptr;
    return &m_objects[index];
}

void Playback::store(quint32 index, gdi::Object object)
{
    // Index 0 names the metafile itself; the reading pass refused numbers beyond the table.
    if (index == 0 || index >= quint32(maxEmfObjects))
        return m_engine.skip();
    if (index >= m_objects.size())
        m_objects.resize(std::min<size_t>(std::max<size_t>(index + 1, m_objects.size() * 2), maxEmfObjects));
    m_objects[index] = std::move(object);
}

void Playback::select(quint32 index)
{
    gdi::DcState &dc = m_engine.dc();
    if (index & stockObject) {
        switch (index & ~stockObject) {
        case whiteBrush:
            dc.brush = solidBrush(qRgb(255, 255, 255));
            return;
        case ltGrayBrush:
            dc.brush = solidBrush(qRgb(192, 192, 192));
            return;
        case grayBrush:
            dc.brush = solidBrush(qRgb(128, 128, 128));
            return;
        case dkGrayBrush:
            dc.brush = solidBrush(qRgb(64, 64, 64));
            return;
        case blackBrush:
        case dcBrush:
            dc.brush = solidBrush(qRgb(0, 0, 0));
            return;
        case nullBrush:
            dc.brush = solidBrush(qRgb(255, 255, 255));
            dc.brush.style = gdi::brush::null;
            return;
        case whitePen:
            dc.pen = solidPen(qRgb(255, 255, 255));
            return;
        case blackPen:
        case dcPen:
            dc.pen = solidPen(qRgb(0, 0, 0));
            return;
        case nullPen:
            dc.pen = solidPen(qRgb(0, 0, 0), gdi::pen::null);
            return;
        case defaultPalette:
            return selectPalette(index);
        default:
            if ((index & ~stockObject) >= oemFixedFont && (index & ~stockObject) <= defaultGuiFont) {
                dc.font = gdi::FontObject {};
                return;
            }
            return m_engine.skip();
        }
    }
    const gdi::Object *o = object(index);
    if (!o)
        return m_engine.skip();
    if (const auto *pen = std::get_if<gdi::PenObject>(o))
        dc.pen = *pen;
    else if (const auto *brush = std::get_if<gdi::BrushObject>(o))
        dc.brush = *brush;
    else if (const auto *font = std::get_if<gdi::FontObject>(o))
        dc.font = *font;
    else
        m_engine.skip();
}

// The engine looks colours up in its own selected palette: the one selected here is copied
// into a palette the engine holds.
void Playback::selectPalette(quint32 index)
{
    const gdi::Object *o = (index & stockObject) ? nullptr : object(index);
    const auto *palette = o ? std::get_if<gdi::PaletteObject>(o) : nullptr;
    if (!(index & stockObject) && !palette)
        return m_engine.skip();
    m_palette = palette ? index : 0;
    if (!m_engine.selectedPaletteObject()) {
        if (!m_engine.create(gdi::PaletteObject {}))
            return;
        m_engine.selectPalette(0);
    }
    if (gdi::PaletteObject *held = m_engine.selectedPaletteObject())
        held->colors = palette ? palette->colors : std::vector<QRgb> {};
}

bool Playback::createBrushFromDib(const Record &r, bool mono)
{
    gdi::BrushObject b;
    b.style = gdi::brush::dibPatternPt;
    if (m_engine.measuring()) {
        // Measuring needs the object's slot, not its pixels.
        store(r.u32le(8), std::move(b));
        return true;
    }
    const quint32 usage = r.u32le(12);
    gdi::Dib dib = dibAt(r, 16, usage, mono);
    // Counted before the work is paid for: when the budget runs out the drawing ends anyway.
    if (!dib.image.isNull() && m_engine.holdPattern(dib.image)
        && m_engine.spend(double(dib.image.width()) * dib.image.height())) {
        b.pattern = dib.image.convertToFormat(QImage::Format_RGB32);
        if (b.pattern.isNull())
            throw std::bad_alloc();
        // A monochrome brush takes the text colour of the moment for its 0 bits and the
        // background colour for its 1s, whatever colours its bitmap's table gives.
        b.monoPattern = mono;
    } else {
        // A pattern that cannot be used is drawn in grey, a stand-in that keeps the shape.
        m_engine.skip();
        b = solidBrush(qRgb(128, 128, 128));
    }
    store(r.u32le(8), std::move(b));
    return !m_engine.stopped();
}

bool Playback::playObject(quint32 type, const Record &r)
{
    const quint32 index = r.u32le(8);
    switch (type) {
    case emrSelectObject:
        select(index);
        return true;
    case emrDeleteObject:
        if (index < m_objects.size() && !std::holds_alternative<std::monostate>(m_objects[index]))
            m_objects[index] = std::monostate {};
        else
            m_engine.skip();
        return true;
    case emrSelectPalette:
        selectPalette(index);
        return true;
    case emrCreatePen: {
        if (r.size() < 28)
            return skipRecord();
        gdi::PenObject p;
        p.style = quint16(r.u32le(12));
        p.width = std::clamp(r.i32le(16), 0, 1 << 24);
        p.color = m_engine.color(r.u32le(24));
        store(index, p);
        return true;
    }
    case emrExtCreatePen: {
        if (r.size() < 52)
            return skipRecord();
        const quint32 style = r.u32le(28);
        gdi::PenObject p;
        p.style = quint16(style & 0xFFFF);
        // Cosmetic pens are one pixel wide whatever the width says; geometric ones are mapped.
        const bool geometric = (style & 0x00010000) != 0;
        p.width = geometric ? std::clamp(r.i32le(32), 0, 1 << 24) : 0;
        p.color = m_engine.color(r.u32le(40));
        if ((style & gdi::pen::styleMask) == 7) // PS_USERSTYLE: drawn solid
            p.style = quint16(p.style & ~gdi::pen::styleMask);
        if (r.u32le(36) == quint32(gdi::brush::null))
            p.style = quint16((p.style & ~gdi::pen::styleMask) | gdi::pen::null);
        store(index, p);
        return true;
    }
    case emrCreateBrushIndirect: {
        if (r.size() < 24)
            return skipRecord();
        gdi::BrushObject b;
        const quint32 style = r.u32le(12);
        b.style = quint16(style == quint32(gdi::brush::null) || style == quint32(gdi::brush::hatched)
                              ? style
                              : quint32(gdi::brush::solid));
        b.color = m_engine.color(r.u32le(16));
        b.hatch = quint16(r.u32le(20));
        store(index, b);
        return true;
    }
    case emrCreateDibPatternBrushPt:
    case emrCreateMonoBrush:
        if (r.size() < 32)
            return skipRecord();
        return createBrushFromDib(r, type == emrCreateMonoBrush);
    case emrExtCreateFontIndirectW: {
        if (r.size() < 104)
            return skipRecord();
        gdi::FontObject f;
        f.height = std::clamp(r.i32le(12), -(1 << 24), 1 << 24);
        f.width = std::clamp(r.i32le(16), -(1 << 24), 1 << 24);
        f.escapement = r.i32le(20) % 3600;
        f.weight = r.i32le(28);
        f.italic = r.u8(32) != 0;
        f.underline = r.u8(33) != 0;
        f.strikeOut = r.u8(34) != 0;
        f.charSet = r.u8(35);
        f.pitchAndFamily = r.u8(39);
        for (int i = 0; i < 32; ++i) {
            const quint16 c = r.u16le(40 + 2 * i);
            if (c == 0)
                break;
            f.face.append(QChar(c));
        }
        store(index, f);
        return true;
    }
    case emrCreatePalette: {
        const quint32 count = r.u16le(14);
        if (r.size() < 16 || !r.has(16, qint64(count) * 4))
            return skipRecord();
        gdi::PaletteObject p;
        p.colors.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            p.colors.push_back(qRgb(r.u8(16 + 4 * i), r.u8(17 + 4 * i), r.u8(18 + 4 * i)));
        store(index, std::move(p));
        return true;
    }
    case emrSetPaletteEntries: {
        // The palette, the first entry to change, the number of entries, the entries.
        auto *palette = index < m_objects.size() ? std::get_if<gdi::PaletteObject>(&m_objects[index]) : nullptr;
        const quint32 start = r.u32le(12), count = r.u32le(16);
        if (!palette || !r.has(20, qint64(count) * 4))
            return skipRecord();
        for (quint32 i = 0; i < count && qint64(start) + i < qint64(palette->colors.size()); ++i)
            palette->colors[start + i] = qRgb(r.u8(20 + 4 * i), r.u8(21 + 4 * i), r.u8(22 + 4 * i));
        if (m_palette == index)
            selectPalette(index);
        return true;
    }
    case emrResizePalette: {
        auto *palette = index < m_objects.size() ? std::get_if<gdi::PaletteObject>(&m_objects[index]) : nullptr;
        if (!palette)
            return skipRecord();
        palette->colors.resize(std::min<quint32>(r.u32le(12), 1024), qRgb(0, 0, 0));
        if (m_palette == index)
            selectPalette(index);
        return true;
    }
    default:
        return skipRecord();
    }
}

} // namespace tessik::decoding::emf
