// SPDX-License-Identifier: MIT
#pragma once

// What an SVG document may name, for the reader's pre-pass (svgdocument.h): the rules that make
// drawing it open no file and no device, whatever renderer draws it and however a reference
// is spelt.
// - A reference (href in any namespace, or a url(...) in a style or presentation attribute or
//   a <style> sheet) is kept only when it is a fragment "#id" naming an element of the
//   document; everything else (file names, addresses, "file:", "DATA:", "#name" of no element)
//   is left out. Style text that uses CSS escapes (which could spell url( or @import in a way a
//   search does not see) is left out whole, and @import rules are removed.
// - An <image> keeps only a picture embedded in it as a data: URL that our own decoders read:
//   PNG, GIF or JPEG, within maxSvgEmbeddedPixels in all. It is decoded here and written back
//   as a PNG of our own making, so the renderer never parses bytes from the file. Embedded SVG
//   (and any other vector picture) is left out, so a picture cannot nest itself.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tessik::decoding::svg {

// The pixels of all pictures embedded in one document together.
inline constexpr qint64 maxSvgEmbeddedPixels = qint64(8) << 20;

// What was left out of a document, for the note on a picture drawn in part.
struct LeftOut
{
    qint64 references = 0; // references to files, addresses, missing elements; style with escapes
    qint64 embeddedSvg = 0; // vector pictures embedded in an <image>
    qint64 embeddedBad = 0; // embedded pictures damaged, of another kind, or past the pixel limit
    qint64 textCharacters = 0; // characters of text past maxSvgTextCharacters
    qint64 repeatingUses = 0; // <use> elements that lead back to what holds them

    // The phrases for DrawReport::leftOut.
    QStringList phrases() const;
};

class ReferenceFilter
{
public:
    // `ids`: the ids of the document's elements.
    explicit ReferenceFilter(const QSet<QString> &ids)
        : m_ids(ids)
    {
    }

    // Whether `reference` is "#id" naming an element of the document (spaces around allowed).
    bool namesElement(QStringView reference) const;

    // Style text (a style attribute, a presentation attribute, or with `sheet` a <style>
    // element's text) with its references left out as described above; `ok` is false when the
    // whole text is left out.
    QString cleanStyle(QStringView css, bool sheet, bool &ok);

    // Whether a style or presentation attribute's value needs cleanStyle: it holds a url( or
    // a CSS escape.
    static bool mayHoldReference(QStringView value);

    // The data: URL an <image> naming `reference` gets instead, or empty when it gets none.
    QString embeddedPicture(QStringView reference);

    const LeftOut &leftOut() const { return m_leftOut; }
    LeftOut &leftOut() { return m_leftOut; }

private:
    const QSet<QString> &m_ids;
    LeftOut m_leftOut;
    qint64 m_embeddedPixels = 0;
};

} // namespace tessik::decoding::svg
