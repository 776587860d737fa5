// SPDX-License-Identifier: MIT
#include "svgreferences.h"

#include "decodingsupport.h"
#include "rasterpicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLocale>

namespace tessik::decoding::svg {

namespace {

// Cleans the style text and image links of an SVG document and counts what it takes out. Style
// text goes through a plain search for url( and @import, and each target is checked against the
// document's ids. An image's data: URL is unpacked, measured from its header, decoded and encoded
// again as PNG. The counters and the total of embedded pixels build up across calls, so one
// ReferenceFilter has to serve the whole document for the pixel limit to cover all its pictures.
quint32 bigEndian16(const QByteArray &b, qsizetype at)
{
    // Through quint8 first, since char may be signed and would spread its sign over the upper
    // bits. The caller makes sure that at + 1 exists. Bytes 01 2C give 300.
    return (quint32(quint8(b[at])) << 8) | quint8(b[at + 1]);
}

quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    return (bigEndian16(b, at) << 16) | bigEndian16(b, at + 2);
}

// The size a PNG, GIF or JPEG file's header gives, before anything is decoded; false for
// anything else (or a header cut short).
bool rasterHeaderSize(const QByteArray &b, qint64 &width, qint64 &height)
{
    if (startsWithPngSignature(b)) {
        // Eight signature bytes, then the chunk's length and type, so the type is at 12 and IHDR's
        // width and height at 16 and 20.
        if (b.size() < 24 || b.mid(12, 4) != "IHDR")
            return false;
        width = bigEndian32(b, 16);
        height = bigEndian32(b, 20);
        return true;
    }
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) {
        if (b.size() < 10)
            return false;
        // The logical screen's size, low byte first: E8 03 is 1000.
        width = quint8(b[6]) | (quint32(quint8(b[7])) << 8);
        height = quint8(b[8]) | (quint32(quint8(b[9])) << 8);
        return true;
    }
    if (!b.startsWith("\xFF\xD8"))
        return false;
    // JPEG: the segments up to the first start of frame.
    qsizetype at = 2;
    // Each pass starts on a marker and needs its two bytes and the two of its length.
    while (at + 4 <= b.size()) {
        if (quint8(b[at]) != 0xFF)
            return false;
        const quint8 marker = quint8(b[at + 1]);
        // A marker may be padded with extra 0xFF bytes; one step keeps the last of them as the
        // marker's start.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers (TEM, RST0 to RST7) stand alone, with no length to read.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // C4, C8 and CC lie among the frame markers but hold no picture size.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 9 > b.size())
                return false;
            height = bigEndian16(b, at + 5);
            width = bigEndian16(b, at + 7);
            return true;
        }
        // The length counts itself but not the marker: 16 moves on by 18. Even 0 moves on by 2, so
        // the loop ends.
        at += 2 + qsizetype(bigEndian16(b, at + 2));
    }
    return false;
}

// The bytes of a data: URL, or false when `url` is not one.
bool dataUrlBytes(QStringView url, QString &mediaType, QByteArray &bytes)
{
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return false;
    // In "data:image/png;base64,AAAA" the comma is at 21, so the header is the 16 characters from
    // 5 on.
    const QStringView header = url.mid(5, comma - 5);
    const QList<QStringView> parts = header.split(u';');
    mediaType = parts.first().trimmed().toString().toLower();
    bool base64 = false;
    for (qsizetype i = 1; i < parts.size(); ++i)
        base64 = base64 || parts[i].trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
    QByteArray payload = url.mid(comma + 1).toLatin1();
    if (base64) {
        // simplified() makes every run of white space one space, so line breaks and tabs go too.
        payload = payload.simplified().replace(' ', QByteArray());
        bytes = QByteArray::fromBase64(payload);
    } else {
        bytes = QByteArray::fromPercentEncoding(payload);
    }
    return true;
}

QString counted(qint64 n, const char *one, const char *many)
{
    // A fixed locale groups digits alike on every machine: 1234 becomes 1,234.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(c.toString(n));
}

} // namespace

QStringList LeftOut::phrases() const
{
    QStringList out;
    if (references > 0)
        out << counted(references,
                       "1 reference to something outside it was left out (Tessik reads nothing but the picture)",
                       "%1 references to things outside it were left out (Tessik reads nothing but the picture)");
    if (embeddedSvg > 0)
        out << counted(embeddedSvg, "1 SVG picture embedded in it was left out (Tessik draws no SVG inside SVG)",
                       "%1 SVG pictures embedded in it were left out (Tessik draws no SVG inside SVG)");
    if (embeddedBad > 0) {
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        // The + binds before the <<, so both parts form one phrase; arg() fills only the second,
        // with 8,388,608.
        out << counted(embeddedBad, "1 picture embedded in it was left out", "%1 pictures embedded in it were left out")
                + QStringLiteral(" (damaged, not PNG, GIF or JPEG, or past %1 pixels in all)")
                      .arg(c.toString(maxSvgEmbeddedPixels));
    }
    if (repeatingUses > 0)
        out << counted(repeatingUses, "1 <use> element that repeats itself was left out",
                       "%1 <use> elements that repeat themselves were left out");
    if (textCharacters > 0)
        out << counted(textCharacters, "1 character of its text was left out (more text than Tessik draws)",
                       "%1 characters of its text were left out (more text than Tessik draws)");
    return out;
}

bool ReferenceFilter::namesElement(QStringView reference) const
{
    // The size test guards front() and refuses a bare "#". Ids are compared exactly, case
    // included, with no percent decoding.
    const QStringView r = reference.trimmed();
    return r.size() > 1 && r.front() == u'#' && m_ids.contains(r.mid(1).toString());
}

bool ReferenceFilter::mayHoldReference(QStringView value)
{
    return value.contains(QLatin1String("url("), Qt::CaseInsensitive) || value.contains(u'\\');
}

QString ReferenceFilter::cleanStyle(QStringView css, bool sheet, bool &ok)
{
    // Stays true when single references are replaced; only the backslash case, counted as one
    // reference, clears it.
    ok = true;
    if (css.contains(u'\\')) {
        ok = false;
        ++m_leftOut.references;
        return {};
    }
    QString out;
    out.reserve(css.size());
    qsizetype at = 0;
    while (at < css.size()) {
        const qsizetype url = css.indexOf(QLatin1String("url("), at, Qt::CaseInsensitive);
        const qsizetype import = sheet ? css.indexOf(QLatin1String("@import"), at, Qt::CaseInsensitive) : -1;
        if (url < 0 && import < 0) {
            out += css.mid(at);
            break;
        }
        // The nearer of the two finds is handled first. A url( inside a removed @import goes with
        // it, so "@import url(a.css);" counts once.
        if (import >= 0 && (url < 0 || import < url)) {
            // The rule to its semicolon goes (a quoted ';' inside it ends it early, which
            // leaves the rest as a rule the parser drops).
            out += css.mid(at, import - at);
            const qsizetype end = css.indexOf(u';', import);
            at = end < 0 ? css.size() : end + 1;
            ++m_leftOut.references;
            continue;
        }
        out += css.mid(at, url - at);
        const qsizetype close = css.indexOf(u')', url + 4);
        const qsizetype end = close < 0 ? css.size() : close + 1;
        // In "fill:url( '#a' )" the url( is at 5 and the target starts at 9; trimmed and unquoted
        // it is #a, written back as fill:url(#a).
        QStringView target = css.mid(url + 4, (close < 0 ? css.size() : close) - url - 4).trimmed();
        if (target.size() >= 2 && (target.front() == u'"' || target.front() == u'\'')
            && target.back() == target.front())
            target = target.mid(1, target.size() - 2);
        if (namesElement(target)) {
            out += QLatin1String("url(");
            out += target.trimmed();
            out += QLatin1Char(')');
        } else {
            // A word CSS knows keeps the declaration whole: fill:url(x.svg#p) becomes fill:none.
            out += QLatin1String("none");
            ++m_leftOut.references;
        }
        at = end;
    }
    return out;
}

QString ReferenceFilter::embeddedPicture(QStringView reference)
{
    QString mediaType;
    QByteArray bytes;
    if (!dataUrlBytes(reference.trimmed(), mediaType, bytes)) {
        // An empty link names nothing and is not counted; "#id" is, as only data: URLs are taken
        // here.
        if (!reference.trimmed().isEmpty())
            ++m_leftOut.references;
        return {};
    }
    qint64 width = 0;
    qint64 height = 0;
    // The bytes decide, not the declared type, which only helps choose the counter on failure.
    if (!rasterHeaderSize(bytes, width, height)) {
        // Not read at all, so an SVG inside cannot nest another, nor name a file.
        if (mediaType.contains(QLatin1String("svg")) || bytes.trimmed().startsWith('<') || bytes.startsWith("\x1F\x8B")
            || mediaType.contains(QLatin1String("wmf")) || mediaType.contains(QLatin1String("emf")))
            ++m_leftOut.embeddedSvg;
        else
            ++m_leftOut.embeddedBad;
        return {};
    }
    // Refused before decoding. With 8,000,000 pixels used, 388,608 are left, so 700 x 600
    // (420,000) does not fit.
    if (width <= 0 || height <= 0 || width * height > maxSvgEmbeddedPixels - m_embeddedPixels) {
        ++m_leftOut.embeddedBad;
        return {};
    }
    const DecodedPicture decoded = decodeEmbeddedPicture(bytes, QStringLiteral("embedded picture"));
    // Measured again, since the decoded image may differ in size from its header. ok() comes
    // first, as value() needs a success.
    if (!decoded.ok()
        || qint64(decoded.value().image.width()) * decoded.value().image.height()
            > maxSvgEmbeddedPixels - m_embeddedPixels) {
        ++m_leftOut.embeddedBad;
        return {};
    }
    // Pictures refused above use up nothing of the limit.
    m_embeddedPixels += qint64(decoded.value().image.width()) * decoded.value().image.height();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80); // zlib's fastest level: this PNG is read once, in memory
    if (!writer.write(decoded.value().image)) {
        ++m_leftOut.embeddedBad;
        return {};
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace tessik::decoding::svg
