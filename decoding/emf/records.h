// SPDX-License-Identifier: MIT
#pragma once

// The numbers of the enhanced metafile format (EMF): record types, the header's layout and the
// few constants the records carry, and the names of the records for messages.

#include <QString>
#include <QtGlobal>

namespace tessik::decoding::emf {

// Record types (the first 32-bit word of every record).
enum RecordType : quint32 {
    emrHeader = 1,
    emrPolyBezier = 2,
    emrPolygon = 3,
    emrPolyline = 4,
    emrPolyBezierTo = 5,
    emrPolylineTo = 6,
    emrPolyPolyline = 7,
    emrPolyPolygon = 8,
    emrSetWindowExtEx = 9,
    emrSetWindowOrgEx = 10,
    emrSetViewportExtEx = 11,
    emrSetViewportOrgEx = 12,
    emrSetBrushOrgEx = 13,
    emrEof = 14,
    emrSetPixelV = 15,
    emrSetMapperFlags = 16,
    emrSetMapMode = 17,
    emrSetBkMode = 18,
    emrSetPolyFillMode = 19,
    emrSetRop2 = 20,
    emrSetStretchBltMode = 21,
    emrSetTextAlign = 22,
    emrSetColorAdjustment = 23,
    emrSetTextColor = 24,
    emrSetBkColor = 25,
    emrOffsetClipRgn = 26,
    emrMoveToEx = 27,
    emrSetMetaRgn = 28,
    emrExcludeClipRect = 29,
    emrIntersectClipRect = 30,
    emrScaleViewportExtEx = 31,
    emrScaleWindowExtEx = 32,
    emrSaveDc = 33,
    emrRestoreDc = 34,
    emrSetWorldTransform = 35,
    emrModifyWorldTransform = 36,
    emrSelectObject = 37,
    emrCreatePen = 38,
    emrCreateBrushIndirect = 39,
    emrDeleteObject = 40,
    emrAngleArc = 41,
    emrEllipse = 42,
    emrRectangle = 43,
    emrRoundRect = 44,
    emrArc = 45,
    emrChord = 46,
    emrPie = 47,
    emrSelectPalette = 48,
    emrCreatePalette = 49,
    emrSetPaletteEntries = 50,
    emrResizePalette = 51,
    emrRealizePalette = 52,
    emrExtFloodFill = 53,
    emrLineTo = 54,
    emrArcTo = 55,
    emrPolyDraw = 56,
    emrSetArcDirection = 57,
    emrSetMiterLimit = 58,
    emrBeginPath = 59,
    emrEndPath = 60,
    emrCloseFigure = 61,
    emrFillPath = 62,
    emrStrokeAndFillPath = 63,
    emrStrokePath = 64,
    emrFlattenPath = 65,
    emrWidenPath = 66,
    emrSelectClipPath = 67,
    emrAbortPath = 68,
    emrComment = 70,
    emrFillRgn = 71,
    emrFrameRgn = 72,
    emrInvertRgn = 73,
    emrPaintRgn = 74,
    emrExtSelectClipRgn = 75,
    emrBitBlt = 76,
    emrStretchBlt = 77,
    emrMaskBlt = 78,
    emrPlgBlt = 79,
    emrSetDiBitsToDevice = 80,
    emrStretchDiBits = 81,
    emrExtCreateFontIndirectW = 82,
    emrExtTextOutA = 83,
    emrExtTextOutW = 84,
    emrPolyBezier16 = 85,
    emrPolygon16 = 86,
    emrPolyline16 = 87,
    emrPolyBezierTo16 = 88,
    emrPolylineTo16 = 89,
    emrPolyPolyline16 = 90,
    emrPolyPolygon16 = 91,
    emrPolyDraw16 = 92,
    emrCreateMonoBrush = 93,
    emrCreateDibPatternBrushPt = 94,
    emrExtCreatePen = 95,
    emrPolyTextOutA = 96,
    emrPolyTextOutW = 97,
    emrSetIcmMode = 98,
    emrCreateColorSpace = 99,
    emrSetColorSpace = 100,
    emrDeleteColorSpace = 101,
    emrGlsRecord = 102,
    emrGlsBoundedRecord = 103,
    emrPixelFormat = 104,
    emrDrawEscape = 105,
    emrExtEscape = 106,
    emrSmallTextOut = 108,
    emrForceUfiMapping = 109,
    emrNamedEscape = 110,
    emrColorCorrectPalette = 111,
    emrSetIcmProfileA = 112,
    emrSetIcmProfileW = 113,
    emrAlphaBlend = 114,
    emrSetLayout = 115,
    emrTransparentBlt = 116,
    emrGradientFill = 118,
    emrSetLinkedUfis = 119,
    emrSetTextJustification = 120,
    emrColorMatchToTargetW = 121,
    emrCreateColorSpaceW = 122,
};

// The shapes of one list of points, its count at byte 24 (POLYDRAW and POLYDRAW16, which carry
// a type for each point after them, are not among them).
constexpr bool isPointListShape(quint32 type)
{
    switch (type) {
    case emrPolyBezier:
    case emrPolygon:
    case emrPolyline:
    case emrPolyBezierTo:
    case emrPolylineTo:
    case emrPolyBezier16:
    case emrPolygon16:
    case emrPolyline16:
    case emrPolyBezierTo16:
    case emrPolylineTo16:
        return true;
    default:
        return false;
    }
}

// The shapes of several lists of points: their number at byte 24, the points of all at byte 28.
constexpr bool isPointListsShape(quint32 type)
{
    return type == emrPolyPolyline || type == emrPolyPolygon || type == emrPolyPolyline16 || type == emrPolyPolygon16;
}

// The name of a record type as GDI calls it ("EMR_POLYGON16"), or "record type N" for one
// the format does not define.
QString recordName(quint32 type);

// The header record: where its fields are, in bytes from the start of the file.
namespace header {
inline constexpr int bounds = 8; // RECTL, device units of the reference device, inclusive
inline constexpr int frame = 24; // RECTL, 0.01 mm, inclusive
inline constexpr int signature = 40; // " EMF" (0x464D4520)
inline constexpr int version = 44;
inline constexpr int bytes = 48;
inline constexpr int records = 52;
inline constexpr int handles = 56; // u16
inline constexpr int descriptionLength = 60; // u32, UTF-16 code units
inline constexpr int descriptionOffset = 64; // u32, from the start of the record
inline constexpr int device = 72; // SIZEL, pixels of the reference device
inline constexpr int millimeters = 80; // SIZEL, the reference device in mm
inline constexpr int baseSize = 88; // the header without its extensions
inline constexpr int pixelFormatSize = 88; // u32, in the first extension
inline constexpr int pixelFormatOffset = 92; // u32
inline constexpr int firstExtensionEnd = 100; // after the pixel format and the OpenGL flag
inline constexpr int micrometers = 100; // SIZEL, in the second extension
inline constexpr int secondExtensionEnd = 108;
} // namespace header

inline constexpr quint32 signature = 0x464D4520; // " EMF" read as a little-endian word
inline constexpr quint32 emfPlusComment = 0x2B464D45; // "EMF+": a comment holding EMF+ records
inline constexpr quint32 stockObject = 0x80000000; // an object index naming a stock object

// Graphics modes and world-transform modes.
inline constexpr int gmCompatible = 1, gmAdvanced = 2;
inline constexpr int mwtIdentity = 1, mwtLeftMultiply = 2, mwtRightMultiply = 3, mwtSet = 4;

} // namespace tessik::decoding::emf
