// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessik {

// One of the four fixed-width text tags the picture is wrapped in.
struct FixedTagPair
{
    std::string_view open;
    std::string_view close;
};

// The pair of option index 0 (tt), 1 (kbd), 2 (samp) or 3 (code); none for other indices.
std::optional<FixedTagPair> fixedTagPair(int index);

// The pair named "tt", "kbd", "samp" or "code"; none for other names.
std::optional<FixedTagPair> fixedTagPairNamed(std::string_view name);

// What a run writes: a web page, or the same cells as text for a terminal, coloured by its
// escape sequences.
enum class PageFormat { Html, Ansi };

// The colours terminal text is written in: 24-bit colour, the 256 colours of xterm's palette,
// the 16 basic colours, or none (plain text, no escape sequence at all).
enum class TerminalColors { Full, Xterm256, Basic16, None };

// Every value that decides what the page looks like, as a front end hands it to a run (the
// window reads its controls at that moment). What the run reads and writes (the picture, the
// page file, the size, the ascii picture file, opening the page) is each front end's own.
// Texts are UTF-8 (one that is not is taken to be Windows-1252, see utf8text.h) and reach the
// page verbatim unless the page builders say otherwise. The member initialisers are the start
// values.
struct PageOptions
{
    std::string title = "Untitled";
    bool useBackgroundImage = false;
    std::string backgroundImage;
    bool addLink = false;
    std::string linkAddress = "http://";
    std::string backgroundColor = "000000"; // a colour code, see HexColor
    bool center = false;
    std::string fixTagOpen = "<tt>";
    std::string fixTagClose = "</tt>";
    std::string fontFace = "Browser Default"; // this exact text means no face
    std::string fontSize = "1";
    std::string fill = "XX"; // one or two characters
    // The cells take their characters from the ascii picture text given with the run, not the
    // fill; the front end that has the text decides.
    bool asciiMode = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool small = false;
    bool large = false;
    bool subscript = false;
    bool superscript = false;
    std::string headTags;
    std::string beforePicture;
    std::string afterPicture;
    // Terminal text: the page's cells without its HTML. The page-only options above (title,
    // link, background image, extra HTML, face, size, tag, centring, small, large, sub and
    // sup) do not apply to it.
    PageFormat format = PageFormat::Html;
    TerminalColors terminalColors = TerminalColors::Full;
    // Neighbouring pixels of a row whose colours lie within this CIELAB distance (0 to 32) of
    // their run's colour share one colour tag on the page (see runmerger.h); 0 writes every
    // pixel in its own colour.
    int colorTolerance = 0;

    // Sets fixTagOpen and fixTagClose to the pair of an option index; false, and nothing
    // changed, for an index outside 0 to 3.
    bool setFixedTag(int index);
};

// The face text that means the browser's own default face.
inline constexpr std::string_view BrowserDefaultFace = "Browser Default";

// Number of characters (Unicode code points) in UTF-8 text. A byte that does not start a
// valid sequence counts as one character.
size_t characterCount(std::string_view utf8);

// Length in bytes of the character starting text[0]; 0 for empty text. Never runs past the end.
size_t characterLength(std::string_view utf8);

} // namespace tessik
