// SPDX-License-Identifier: MIT
// The texts of tessik-cli --help and --version. cli/tessik-cli.1 describes the same options
// and exit statuses; tests/cli/test_manpage.cpp holds the two in step.

#include "cliargs.h"

namespace tessik::cli {

std::string versionText()
{
    return std::string("tessik-cli ") + TESSIK_VERSION + "\n";
}

std::string helpText()
{
    return R"(Usage: tessik-cli [options] -o FILE PICTURE
  or:  tessik-cli [options] --output-dir DIR PICTURE...
  or:  tessik-cli [options] PICTURE     (shown in the terminal)

Turns a picture into a coloured ASCII-art web page: every pixel of the scaled
picture becomes one or two characters in the pixel's colour.
PICTURE may be a bitmap (.bmp, .dib, run-length .rle), a Windows or enhanced
metafile (.wmf, .emf), an icon or cursor (.ico, .cur), PNG, JPEG, GIF, WebP,
TIFF, HEIF (.heic, .heif), AVIF, JPEG XL (.jxl), TGA, netpbm (.pnm, .pbm,
.pgm, .ppm), XPM, XBM or SVG (.svg, .svgz); the
kind is read from the file's content. A
PICTURE of - is read from standard input. With no -o and a terminal on
standard output, the picture is shown there as terminal text, as wide as the
terminal unless --scale, --width or --height is given.

Output:
  -o, --output FILE    write the page to FILE; - writes to standard output
      --output-dir DIR write one page per PICTURE into the existing folder DIR,
                       named after the picture without its extension: DIR/NAME.htm
                       (DIR/NAME.ans with --format ansi)
  -f, --format html|ansi
                       html (default): a web page; ansi: the same cells as
                       terminal text, coloured by escape sequences
      --colors full|256|16|none
                       the colours of terminal text: 24-bit, the 256 or 16 colours
                       of a terminal's palette, or none (default: what COLORTERM,
                       TERM and NO_COLOR say the terminal shows)
  -s, --scale PERCENT  scale the picture, 0 to 999 percent (default 100; 0 = natural size)
      --width CELLS    the page's width in character cells; without --height the
                       height follows the picture's shape
      --height CELLS   the page's height in character cells; without --width the
                       width follows the picture's shape
      --open           open the finished page with the desktop's default program
      --no-auto-rotate keep a photo's pixels as stored, not turned the way its
                       orientation (JPEG, TIFF, WebP, PNG, HEIF, AVIF,
                       JPEG XL) says
  -q, --quiet          no progress bar and no summary on standard error

Web page:
      --title TEXT     page title (default "Untitled")
      --bg-color RRGGBB
                       background colour (default 000000); pixels of this colour
                       are left blank with the fixed fill
      --bg-image PATH  use PATH as the page's background image
      --link URL       make the picture a link to URL
      --center         centre the picture

Font and fill:
      --face NAME      base font face (default: the browser's own)
      --size 1|2       base font size (default 1)
      --tag tt|kbd|samp|code
                       fixed-width text tag around the picture (default tt)
      --fill TEXT      the one or two characters written for each pixel (default XX)
      --tolerance N    colour tolerance, 0 to 32 (default 0): neighbouring pixels of
                       a row whose colours differ by at most N (CIELAB distance)
                       share one colour, which makes the page smaller and terminal
                       text need fewer escape sequences
      --ascii FILE     take the characters from the text in FILE instead, one per pixel
      --bold, --italic, --underline, --strike
      --small, --large, --sub, --sup
                       text styles (--small excludes --large, --sub excludes --sup)

Extra HTML (inserted as given):
      --head HTML      in the page head
      --before HTML    before the picture
      --after HTML     after the picture

  -h, --help           show this help
  -V, --version        show the version

Short options combine (-qs50 is -q -s 50); a value follows its option or is
joined to it (--title=Logo, -s50); -- ends the options.

Terminal text (--format ansi, or a picture shown in the terminal) keeps the
fill or the ascii picture, the blanks of --bg-color and the styles --bold,
--italic, --underline and --strike; the other page options do not apply to it.
Rows end in a reset and a line feed.

Exit status: 0 when the page was written (every page, with --output-dir), 1
when a file could not be read or written (that page is not written; with
--output-dir the other pages are), 2 for a wrong command line, 128 plus the
signal's number when a signal stopped it: 130 for Ctrl+C, 143 for SIGTERM, 129
when the terminal was closed (the old page is kept then too).

Examples:
  tessik-cli -s 50 --title "Our logo" --bold -o logo.htm logo.bmp
  tessik-cli -q --width 80 --output-dir pages *.png
  tessik-cli logo.png
)";
}

} // namespace tessik::cli
