// SPDX-License-Identifier: MIT
#include "textencoding.h"

#include <QStringDecoder>

namespace tessik::platform::wmf {

namespace {

const char *codecName(int charSet)
{
    switch (charSet) {
    case 77:
        return "macintosh";
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 130:
        return "x-Johab";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    case 255:
        return "IBM437";
    default:
        return "windows-1252";
    }
}

// What the Symbol font shows for its codes 0x20..0xFF that differ from Latin-1: Greek letters,
// mathematical signs and arrows. 0 keeps the byte as it is.
char16_t symbolCharacter(unsigned char b)
{
    static const char16_t upper[26]
        = { u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393', u'\u0397', u'\u0399',
            u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F', u'\u03A0', u'\u0398', u'\u03A1',
            u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9', u'\u039E', u'\u03A8', u'\u0396' };
    static const char16_t lower[26]
        = { u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3', u'\u03B7', u'\u03B9',
            u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF', u'\u03C0', u'\u03B8', u'\u03C1',
            u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9', u'\u03BE', u'\u03C8', u'\u03B6' };
    if (b >= 'A' && b <= 'Z')
        return upper[b - 'A'];
    if (b >= 'a' && b <= 'z')
        return lower[b - 'a'];
    switch (b) {
    case 0x22:
        return u'\u2200';
    case 0x24:
        return u'\u2203';
    case 0x27:
        return u'\u220B';
    case 0x2A:
        return u'\u2217';
    case 0x2D:
        return u'\u2212';
    case 0x40:
        return u'\u2245';
    case 0x5C:
        return u'\u2234';
    case 0x5E:
        return u'\u22A5';
    case 0x60:
        return u'\u203E';
    case 0x7E:
        return u'\u223C';
    case 0xA1:
        return u'\u03D2';
    case 0xA2:
        return u'\u2032';
    case 0xA3:
        return u'\u2264';
    case 0xA4:
        return u'\u2044';
    case 0xA5:
        return u'\u221E';
    case 0xA6:
        return u'\u0192';
    case 0xA7:
        return u'\u2663';
    case 0xA8:
        return u'\u2666';
    case 0xA9:
        return u'\u2665';
    case 0xAA:
        return u'\u2660';
    case 0xAB:
        return u'\u2194';
    case 0xAC:
        return u'\u2190';
    case 0xAD:
        return u'\u2191';
    case 0xAE:
        return u'\u2192';
    case 0xAF:
        return u'\u2193';
    case 0xB2:
        return u'\u2033';
    case 0xB3:
        return u'\u2265';
    case 0xB4:
        return u'\u00D7';
    case 0xB5:
        return u'\u221D';
    case 0xB6:
        return u'\u2202';
    case 0xB7:
        return u'\u2022';
    case 0xB8:
        return u'\u00F7';
    case 0xB9:
        return u'\u2260';
    case 0xBA:
        return u'\u2261';
    case 0xBB:
        return u'\u2248';
    case 0xBC:
        return u'\u2026';
    case 0xC0:
        return u'\u2135';
    case 0xC4:
        return u'\u2297';
    case 0xC5:
        return u'\u2295';
    case 0xC6:
        return u'\u2205';
    case 0xC7:
        return u'\u2229';
    case 0xC8:
        return u'\u222A';
    case 0xC9:
        return u'\u2283';
    case 0xCA:
        return u'\u2287';
    case 0xCB:
        return u'\u2284';
    case 0xCC:
        return u'\u2282';
    case 0xCD:
        return u'\u2286';
    case 0xCE:
        return u'\u2208';
    case 0xCF:
        return u'\u2209';
    case 0xD0:
        return u'\u2220';
    case 0xD1:
        return u'\u2207';
    case 0xD5:
        return u'\u220F';
    case 0xD6:
        return u'\u221A';
    case 0xD7:
        return u'\u22C5';
    case 0xD8:
        return u'\u00AC';
    case 0xD9:
        return u'\u2227';
    case 0xDA:
        return u'\u2228';
    case 0xDB:
        return u'\u21D4';
    case 0xDC:
        return u'\u21D0';
    case 0xDD:
        return u'\u21D1';
    case 0xDE:
        return u'\u21D2';
    case 0xDF:
        return u'\u21D3';
    case 0xE5:
        return u'\u2211';
    case 0xF2:
        return u'\u222B';
    case 0xBD:
        return u'\u23D0';
    case 0xBE:
        return u'\u23AF';
    case 0xBF:
        return u'\u21B5';
    case 0xC1:
        return u'\u2111';
    case 0xC2:
        return u'\u211C';
    case 0xC3:
        return u'\u2118';
    case 0xD2:
        return u'\u00AE';
    case 0xD3:
        return u'\u00A9';
    case 0xD4:
        return u'\u2122';
    case 0xE0:
        return u'\u25CA'; // lozenge
    case 0xE1:
        return u'\u2329';
    case 0xE2:
        return u'\u00AE';
    case 0xE3:
        return u'\u00A9';
    case 0xE4:
        return u'\u2122';
    case 0xE6:
        return u'\u239B';
    case 0xE7:
        return u'\u239C';
    case 0xE8:
        return u'\u239D';
    case 0xE9:
        return u'\u23A1';
    case 0xEA:
        return u'\u23A2';
    case 0xEB:
        return u'\u23A3';
    case 0xEC:
        return u'\u23A7';
    case 0xED:
        return u'\u23A8';
    case 0xEE:
        return u'\u23A9';
    case 0xEF:
        return u'\u23AA';
    case 0xF1:
        return u'\u232A';
    case 0xF3:
        return u'\u2320';
    case 0xF4:
        return u'\u23AE';
    case 0xF5:
        return u'\u2321';
    case 0xF6:
        return u'\u239E';
    case 0xF7:
        return u'\u239F';
    case 0xF8:
        return u'\u23A0';
    case 0xF9:
        return u'\u23A4';
    case 0xFA:
        return u'\u23A5';
    case 0xFB:
        return u'\u23A6';
    case 0xFC:
        return u'\u23AB';
    case 0xFD:
        return u'\u23AC';
    case 0xFE:
        return u'\u23AD';
    default:
        return 0;
    }
}

} // namespace

bool isMultiByteCharSet(int charSet)
{
    return charSet == 128 || charSet == 129 || charSet == 130 || charSet == 134 || charSet == 136;
}

// The Unicode characters (most added in Unicode 7 for this purpose) of the Wingdings font's
// codes 0x20 to 0xFF; 0 where there is none (0x7F, and the Windows logo at 0xFF).
constexpr char32_t wingdings[224] = {
    0x00020, 0x1F589, 0x02702, 0x02701, 0x1F453, 0x1F56D, 0x1F56E, 0x1F56F, // 0x20
    0x1F57F, 0x02706, 0x1F582, 0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED, // 0x28
    0x1F4C1, 0x1F4C2, 0x1F4C4, 0x1F5CF, 0x1F5D0, 0x1F5C4, 0x0231B, 0x1F5AE, // 0x30
    0x1F5B0, 0x1F5B2, 0x1F5B3, 0x1F5B4, 0x1F5AB, 0x1F5AC, 0x02707, 0x0270D, // 0x38
    0x1F58E, 0x0270C, 0x1F44C, 0x1F44D, 0x1F44E, 0x0261C, 0x0261E, 0x0261D, // 0x40
    0x0261F, 0x1F590, 0x0263A, 0x1F610, 0x02639, 0x1F4A3, 0x02620, 0x1F3F3, // 0x48
    0x1F3F1, 0x02708, 0x0263C, 0x1F4A7, 0x02744, 0x1F546, 0x0271E, 0x1F548, // 0x50
    0x02720, 0x02721, 0x0262A, 0x0262F, 0x00950, 0x02638, 0x02648, 0x02649, // 0x58
    0x0264A, 0x0264B, 0x0264C, 0x0264D, 0x0264E, 0x0264F, 0x02650, 0x02651, // 0x60
    0x02652, 0x02653, 0x1F670, 0x1F675, 0x025CF, 0x1F53E, 0x025A0, 0x025A1, // 0x68
    0x1F790, 0x02751, 0x02752, 0x02B27, 0x029EB, 0x025C6, 0x02756, 0x02B25, // 0x70
    0x02327, 0x02BB9, 0x02318, 0x1F3F5, 0x1F3F6, 0x1F676, 0x1F677, 0x00000, // 0x78
    0x024EA, 0x02460, 0x02461, 0x02462, 0x02463, 0x02464, 0x02465, 0x02466, // 0x80
    0x02467, 0x02468, 0x02469, 0x024FF, 0x02776, 0x02777, 0x02778, 0x02779, // 0x88
    0x0277A, 0x0277B, 0x0277C, 0x0277D, 0x0277E, 0x0277F, 0x1F662, 0x1F660, // 0x90
    0x1F661, 0x1F663, 0x1F65E, 0x1F65C, 0x1F65D, 0x1F65F, 0x000B7, 0x02022, // 0x98
    0x025AA, 0x026AA, 0x1F786, 0x1F788, 0x025C9, 0x025CE, 0x1F53F, 0x025AA, // 0xA0
    0x025FB, 0x1F7C2, 0x02726, 0x02605, 0x02736, 0x02734, 0x02739, 0x02735, // 0xA8
    0x02BD0, 0x02316, 0x027E1, 0x02311, 0x02BD1, 0x0272A, 0x02730, 0x1F550, // 0xB0
    0x1F551, 0x1F552, 0x1F553, 0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558, // 0xB8
    0x1F559, 0x1F55A, 0x1F55B, 0x02BB0, 0x02BB1, 0x02BB2, 0x02BB3, 0x02BB4, // 0xC0
    0x02BB5, 0x02BB6, 0x02BB7, 0x1F66A, 0x1F66B, 0x1F655, 0x1F654, 0x1F657, // 0xC8
    0x1F656, 0x1F650, 0x1F651, 0x1F652, 0x1F653, 0x0232B, 0x02326, 0x02B98, // 0xD0
    0x02B9A, 0x02B99, 0x02B9B, 0x02B88, 0x02B8A, 0x02B89, 0x02B8B, 0x1F868, // 0xD8
    0x1F86A, 0x1F869, 0x1F86B, 0x1F86C, 0x1F86D, 0x1F86F, 0x1F86E, 0x1F878, // 0xE0
    0x1F87A, 0x1F879, 0x1F87B, 0x1F87C, 0x1F87D, 0x1F87F, 0x1F87E, 0x021E6, // 0xE8
    0x021E8, 0x021E7, 0x021E9, 0x02B04, 0x021F3, 0x02B00, 0x02B01, 0x02B03, // 0xF0
    0x02B02, 0x1F8AC, 0x1F8AD, 0x1F5F6, 0x02714, 0x1F5F7, 0x1F5F9, 0x00000, // 0xF8
};

// The same for the Webdings font; 0 where there is none (0x7F).
constexpr char32_t webdings[224] = {
    0x00020, 0x1F577, 0x1F578, 0x1F572, 0x1F576, 0x1F3C6, 0x1F396, 0x1F587, // 0x20
    0x1F5E8, 0x1F5E9, 0x1F5F0, 0x1F5F1, 0x1F336, 0x1F397, 0x1F67E, 0x1F67C, // 0x28
    0x1F5D5, 0x1F5D6, 0x1F5D7, 0x023F4, 0x023F5, 0x023F6, 0x023F7, 0x023EA, // 0x30
    0x023E9, 0x023EE, 0x023ED, 0x023F8, 0x023F9, 0x023FA, 0x1F5DA, 0x1F5F3, // 0x38
    0x1F6E0, 0x1F3D7, 0x1F3D8, 0x1F3D9, 0x1F3DA, 0x1F3DC, 0x1F3ED, 0x1F3DB, // 0x40
    0x1F3E0, 0x1F3D6, 0x1F3DD, 0x1F6E3, 0x1F50D, 0x1F3D4, 0x1F441, 0x1F442, // 0x48
    0x1F3DE, 0x1F3D5, 0x1F6E4, 0x1F3DF, 0x1F6F3, 0x1F56C, 0x1F56B, 0x1F568, // 0x50
    0x1F508, 0x1F394, 0x1F395, 0x1F5EC, 0x1F67D, 0x1F5ED, 0x1F5EA, 0x1F5EB, // 0x58
    0x02B94, 0x02714, 0x1F6B2, 0x025A1, 0x1F6E1, 0x1F4E6, 0x1F6F1, 0x025A0, // 0x60
    0x1F691, 0x1F6C8, 0x1F6E9, 0x1F6F0, 0x1F7C8, 0x1F574, 0x026AB, 0x1F6E5, // 0x68
    0x1F694, 0x1F5D8, 0x1F5D9, 0x02753, 0x1F6F2, 0x1F687, 0x1F68D, 0x026F3, // 0x70
    0x1F6C7, 0x02296, 0x1F6AD, 0x1F5EE, 0x0007C, 0x1F5EF, 0x1F5F2, 0x00000, // 0x78
    0x1F6B9, 0x1F6BA, 0x1F6C9, 0x1F6CA, 0x1F6BC, 0x1F47D, 0x1F3CB, 0x026F7, // 0x80
    0x1F3C2, 0x1F3CC, 0x1F3CA, 0x1F3C4, 0x1F3CD, 0x1F3CE, 0x1F698, 0x1F5E0, // 0x88
    0x1F6E2, 0x1F4B0, 0x1F3F7, 0x1F4B3, 0x1F46A, 0x1F5E1, 0x1F5E2, 0x1F5E3, // 0x90
    0x0272F, 0x1F584, 0x1F585, 0x1F583, 0x1F586, 0x1F5B9, 0x1F5BA, 0x1F5BB, // 0x98
    0x1F575, 0x1F570, 0x1F5BD, 0x1F5BE, 0x1F4CB, 0x1F5D2, 0x1F5D3, 0x1F4D6, // 0xA0
    0x1F4DA, 0x1F5DE, 0x1F5DF, 0x1F5C3, 0x1F5C2, 0x1F5BC, 0x1F3AD, 0x1F39C, // 0xA8
    0x1F398, 0x1F399, 0x1F3A7, 0x1F4BF, 0x1F39E, 0x1F4F7, 0x1F39F, 0x1F3AC, // 0xB0
    0x1F4FD, 0x1F4F9, 0x1F4FE, 0x1F4FB, 0x1F39A, 0x1F39B, 0x1F4FA, 0x1F4BB, // 0xB8
    0x1F5A5, 0x1F5A6, 0x1F5A7, 0x1F579, 0x1F3AE, 0x1F57B, 0x1F57C, 0x1F4DF, // 0xC0
    0x1F581, 0x1F580, 0x1F5A8, 0x1F5A9, 0x1F5BF, 0x1F5AA, 0x1F5DC, 0x1F512, // 0xC8
    0x1F513, 0x1F5DD, 0x1F4E5, 0x1F4E4, 0x1F573, 0x1F323, 0x1F324, 0x1F325, // 0xD0
    0x1F326, 0x02601, 0x1F327, 0x1F328, 0x1F329, 0x1F32A, 0x1F32C, 0x1F32B, // 0xD8
    0x1F31C, 0x1F321, 0x1F6CB, 0x1F6CF, 0x1F37D, 0x1F378, 0x1F6CE, 0x1F6CD, // 0xE0
    0x024C5, 0x0267F, 0x1F6C6, 0x1F588, 0x1F393, 0x1F5E4, 0x1F5E5, 0x1F5E6, // 0xE8
    0x1F5E7, 0x1F6EA, 0x1F43F, 0x1F426, 0x1F41F, 0x1F415, 0x1F408, 0x1F66C, // 0xF0
    0x1F66E, 0x1F66D, 0x1F66F, 0x1F5FA, 0x1F30D, 0x1F30F, 0x1F30E, 0x1F54A, // 0xF8
};

// The table of a symbol face's codes 0x20 to 0xFF, or null for other faces.
const char32_t *symbolFaceTable(const QString &face)
{
    if (face.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
        return wingdings;
    if (face.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0)
        return webdings;
    return nullptr;
}

bool isPictographFace(const QString &face)
{
    return symbolFaceTable(face.trimmed()) != nullptr;
}

QString decodePictographs(QByteArrayView bytes, const QString &face)
{
    const char32_t *table = symbolFaceTable(face.trimmed());
    if (!table)
        return decodeText(bytes, 0);
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char32_t mapped = b >= 0x20 ? table[b - 0x20] : 0;
        if (mapped)
            text += QString::fromUcs4(&mapped, 1);
        else
            text += QChar(b);
    }
    return text;
}

QString decodeText(QByteArrayView bytes, int charSet)
{
    if (charSet == symbolCharSet) {
        QString text;
        text.reserve(bytes.size());
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            const char16_t mapped = symbolCharacter(b);
            text += mapped ? QChar(mapped) : QChar(b);
        }
        return text;
    }
    QStringDecoder decoder(codecName(charSet));
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QStringList faceCandidates(const QString &faceName, int pitchAndFamily, int charSet)
{
    QStringList faces;
    const QString face = faceName.trimmed();
    if (!face.isEmpty())
        faces << face;
    const QString lower = face.toLower();
    const bool fixedPitch = (pitchAndFamily & 3) == 1;
    const int family = pitchAndFamily & 0xF0;
    const bool symbol = charSet == symbolCharSet || lower == QLatin1String("symbol");

    const QStringList sans = { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                               QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans") };
    const QStringList serif = { QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif") };
    const QStringList mono = { QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                               QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono") };

    // Symbol text has been turned into the Unicode characters it shows (Greek, maths), which
    // ordinary serif faces have; a symbol-encoded face would not find them. Wingdings text has
    // become pictographs (Webdings text too), which Symbola has.
    if (isPictographFace(face)) {
        faces.clear();
        faces << QStringLiteral("Symbola") << QStringLiteral("DejaVu Sans");
    } else if (symbol) {
        faces.clear();
        faces << serif;
    } else if (lower.contains(QLatin1String("times")) || lower.contains(QLatin1String("roman"))
               || (lower.contains(QLatin1String("serif")) && !lower.contains(QLatin1String("sans")))
               || lower == QLatin1String("garamond") || lower.contains(QLatin1String("georgia"))
               || lower.contains(QLatin1String("bookman")))
        faces << serif;
    else if (lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono"))
             || lower.contains(QLatin1String("consol")) || lower.contains(QLatin1String("fixedsys")) || fixedPitch
             || family == 0x30)
        faces << mono;
    else if (family == 0x10)
        faces << serif;
    else
        faces << sans;
    return faces;
}

} // namespace tessik::platform::wmf
