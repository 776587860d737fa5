// SPDX-License-Identifier: MIT
#include "textencoding.h"

#include "symbolfaces.h"

#include <QStringDecoder>

namespace tessik::decoding::gdi {

namespace {

// Turns a font's text bytes into Unicode and a Windows face name into an ordered list of faces to
// ask for. Symbol text goes byte by byte through a fixed mapping; all other text goes through a Qt
// decoder picked by character set number, with Windows-1252 and then Latin-1 as fallbacks. The
// face choice follows from that decoding: once symbol bytes have become real Unicode characters,
// an ordinary face has to draw them, so the original name is dropped there. The functions keep no
// state between calls, and the character set numbers are what ties them together.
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
    // Indexed by distance from 'A', so the order follows the font's Latin key layout and not the
    // Greek alphabet: 'C' is index 2 and gives U+03A7 (chi). 'J' and 'V' hold the variant forms
    // U+03D1 and U+03C2, so entries must not be sorted or closed up.
    static const char16_t upper[26]
        = { u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393', u'\u0397', u'\u0399',
            u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F', u'\u03A0', u'\u0398', u'\u03A1',
            u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9', u'\u039E', u'\u03A8', u'\u0396' };
    // Same layout as the capitals, counted from 'a'; here the variant forms sit at 'j' (U+03D5)
    // and 'v' (U+03D6).
    static const char16_t lower[26]
        = { u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3', u'\u03B7', u'\u03B9',
            u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF', u'\u03C0', u'\u03B8', u'\u03C1',
            u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9', u'\u03BE', u'\u03C8', u'\u03B6' };
    if (b >= 'A' && b <= 'Z')
        return upper[b - 'A'];
    if (b >= 'a' && b <= 'z')
        return lower[b - 'a'];
    // Letters have already returned, so only punctuation and the upper half of the byte range are
    // decided here.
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
    // The marks at 0xE2 to 0xE4 give the same characters as 0xD2 to 0xD4, so the mapping cannot be
    // reversed to recover the original byte.
    case 0xE2:
        return u'\u00AE';
    case 0xE3:
        return u'\u00A9';
    case 0xE4:
        return u'\u2122';
    // From here to 0xEF come the pieces that tall left brackets are built from, in the order
    // parenthesis, square bracket, brace; the right-hand pieces are at 0xF6 to 0xFE.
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
    // Digits, space and signs such as 0xB0 and 0xB1 end here. Zero can serve as the "unchanged"
    // mark because no entry maps to U+0000.
    default:
        return 0;
    }
}

} // namespace

// These are the five sets for which codecName picks an East Asian double-byte encoding; a set of
// that sort added there has to be added here too.
bool isMultiByteCharSet(int charSet)
{
    return charSet == 128 || charSet == 129 || charSet == 130 || charSet == 134 || charSet == 136;
}

QString decodeText(QByteArrayView bytes, int charSet)
{
    // Must come before the codec lookup, where this value would fall into the default case and be
    // read as Windows-1252.
    if (charSet == symbolCharSet) {
        QString text;
        text.reserve(bytes.size());
        for (const char c : bytes) {
            // Plain char may be signed, which would make bytes from 0x80 up negative and miss
            // their cases. For example, the bytes 0x61 0xB3 0x31 become U+03B1, U+2265 and '1',
            // one character per byte.
            const auto b = static_cast<unsigned char>(c);
            const char16_t mapped = symbolCharacter(b);
            text += mapped ? QChar(mapped) : QChar(b);
        }
        return text;
    }
    QStringDecoder decoder(codecName(charSet));
    // Which codecs exist depends on how Qt was built, so a name from the table can yield an
    // invalid decoder.
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    // Latin-1 needs no codec and therefore always gives a result, though 0x80 to 0x9F then become
    // control characters instead of quotes and dashes.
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
    // The low two bits hold the pitch and the high four the family. 0x31 gives pitch 1 and family
    // 0x30, both meaning monospaced; 0x12 gives pitch 2 and family 0x10, meaning serif.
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
    // ordinary serif faces have; a symbol-encoded face would not find them. Text of the
    // pictograph faces (Wingdings, Webdings, MT Extra...) has become pictographs, arrows and
    // maths signs, which Symbola has.
    if (isPictographFace(face)) {
        // Tested before the symbol case, since a pictograph face may also carry the symbol
        // character set and would otherwise get serif faces.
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
    // Never empty, as each branch adds a list. Names are tested before pitch and family, so "Times
    // New Roman" gets serif faces even when flagged fixed pitch. "MS Sans Serif" contains "serif"
    // but is kept out of that branch by "sans", and ends with the sans faces unless its flags say
    // otherwise.
    return faces;
}

} // namespace tessik::decoding::gdi
