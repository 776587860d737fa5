// SPDX-License-Identifier: MIT
#include "textpictureheaders.h"

#include "decodingsupport.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

namespace tessik::decoding {

namespace {

// The netpbm header's numbers after the magic: white space and comments ("#" to the end of the
// line) between them. Returns the offset just after the last number read, or -1.
qsizetype netpbmNumbers(QByteArrayView bytes, int count, qint64 *numbers)
{
    qsizetype i = 2;
    for (int n = 0; n < count; ++n) {
        while (i < bytes.size() && (QChar::isSpace(uchar(bytes[i])) || bytes[i] == '#')) {
            if (bytes[i] == '#') {
                while (i < bytes.size() && bytes[i] != '\n')
                    ++i;
            } else {
                ++i;
            }
        }
        qint64 value = 0;
        const qsizetype start = i;
        // Ten digits at most keep the value within 9999999999, which a qint64 holds without
        // overflow.
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - start < 10)
            value = value * 10 + (bytes[i++] - '0');
        // No digit here, whether the data ended or another character stands in its place.
        if (i == start)
            return -1;
        numbers[n] = value;
    }
    return i;
}

// P1 and P4 give width and height only; the other kinds add the largest sample value, which
// decides between one and two bytes a sample. The size stays invalid when a number is missing.
TextPictureHeader netpbmHeader(QByteArrayView bytes)
{
    TextPictureHeader header;
    const char kind = bytes.size() > 1 ? bytes[1] : '0';
    const bool bitmap = kind == '1' || kind == '4';
    qint64 numbers[3] = { 0, 0, 0 };
    const qsizetype end = netpbmNumbers(bytes, bitmap ? 2 : 3, numbers);
    if (end < 0)
        return header;
    // Clamped before the cast, since ten digits can exceed an int: 9999999999 becomes INT_MAX
    // instead of wrapping to a side the size check might accept.
    header.size = QSize(int(qMin<qint64>(numbers[0], INT_MAX)), int(qMin<qint64>(numbers[1], INT_MAX)));
    // Sides over the limits are refused for their size; only those within are counted.
    const bool withinLimits = numbers[0] <= maxPictureSide && numbers[1] <= maxPictureSide;
    // The raw kinds P4 to P6 have a length that follows from the header; the text kinds P1 to P3
    // are not measured.
    if (kind >= '4' && kind <= '6' && withinLimits) {
        // One white-space byte, then the raw samples.
        const qint64 rowBytes
            = bitmap ? (numbers[0] + 7) / 8 : numbers[0] * (kind == '6' ? 3 : 1) * (numbers[2] > 255 ? 2 : 1);
        // Bitmap rows are padded to whole bytes: P4 at 10 x 3 needs 2 * 3 = 6 bytes of samples. P6
        // at 10 x 3 with a largest value of 65535 needs 10 * 3 * 2 * 3 = 180.
        const qint64 needed = end + 1 + rowBytes * numbers[1];
        if (bytes.size() < needed)
            header.truncation
                = QStringLiteral("the file is truncated (the netpbm picture needs %1 bytes, the file has %2)")
                      .arg(needed)
                      .arg(bytes.size());
    }
    return header;
}

TextPictureHeader xpmHeader(QByteArrayView bytes)
{
    TextPictureHeader header;
    // Finds the first quoted string that begins with four numbers, so "16 8 2 1" gives 16 x 8.
    // Truncation is not looked for in an XPM.
    static const QRegularExpression values(QStringLiteral("\"\\s*(\\d{1,10})\\s+(\\d{1,10})\\s+\\d+\\s+\\d+"));
    const QRegularExpressionMatch m
        = values.match(QString::fromLatin1(bytes.first(qMin<qsizetype>(bytes.size(), 4096))));
    if (m.hasMatch())
        header.size = QSize(int(qMin(m.captured(1).toLongLong(), qint64(INT_MAX))),
                            int(qMin(m.captured(2).toLongLong(), qint64(INT_MAX))));
    return header;
}

TextPictureHeader xbmHeader(QByteArrayView bytes)
{
    TextPictureHeader header;
    static const QRegularExpression width(QStringLiteral("#define\\s+\\S*_width\\s+(\\d{1,10})"));
    static const QRegularExpression height(QStringLiteral("#define\\s+\\S*_height\\s+(\\d{1,10})"));
    const QString head = QString::fromLatin1(bytes.first(qMin<qsizetype>(bytes.size(), 4096)));
    const QRegularExpressionMatch w = width.match(head);
    const QRegularExpressionMatch h = height.match(head);
    if (!w.hasMatch() || !h.hasMatch())
        return header;
    const qint64 columns = w.captured(1).toLongLong();
    const qint64 rows = h.captured(1).toLongLong();
    header.size = QSize(int(qMin(columns, qint64(INT_MAX))), int(qMin(rows, qint64(INT_MAX))));
    // Each byte of the picture is written as one hexadecimal number.
    if (columns > maxPictureSide || rows > maxPictureSide)
        return header; // refused for its size
    // A row takes whole bytes: 10 columns by 3 rows need (10 + 7) / 8 * 3 = 6 numbers.
    const qint64 needed = (columns + 7) / 8 * rows;
    // Counting starts at the brace so that nothing in the defines counts as picture data; without
    // a brace the size is returned and no truncation reported.
    const qsizetype open = bytes.indexOf('{');
    if (open < 0)
        return header;
    qint64 found = 0;
    // Counts "0x" prefixes and stops at the number needed, so a long file is not scanned to its
    // end.
    for (qsizetype i = open; i + 1 < bytes.size() && found < needed; ++i) {
        if (bytes[i] == '0' && (bytes[i + 1] == 'x' || bytes[i + 1] == 'X'))
            ++found;
    }
    if (found < needed)
        header.truncation = QStringLiteral("the file is truncated (the XBM picture needs %1 bytes, the file gives %2)")
                                .arg(needed)
                                .arg(found);
    return header;
}

} // namespace

TextPictureHeader readTextPictureHeader(QByteArrayView bytes, const char *format)
{
    if (qstrcmp(format, "xpm") == 0)
        return xpmHeader(bytes);
    if (qstrcmp(format, "xbm") == 0)
        return xbmHeader(bytes);
    // Any other name ends here; the kind is then told from the digit in the data, not from
    // `format`.
    return netpbmHeader(bytes);
}

} // namespace tessik::decoding
