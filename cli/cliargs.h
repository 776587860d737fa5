// SPDX-License-Identifier: MIT
#pragma once

#include "pageoptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessik::cli {

enum class Action { Run, Help, Version, UsageError };

// The picture name that stands for standard input.
inline constexpr const char *StandardInputName = "-";

// The largest width or height in cells a command line may ask for: a canvas of one row or
// one column that holds every cell Tessik writes.
inline constexpr int64_t MaxCells = int64_t { 16384 } * 16384;

// What the command line asks for: the page settings, and what this run reads and writes (the
// pictures, the page file or folder, the size, the ascii picture file, whether to open the page).
// Paths and texts are UTF-8, as given.
struct Arguments
{
    Action action = Action::Run;
    std::string error; // the usage error, for Action::UsageError
    PageOptions page; // every page setting; asciiMode is set by --ascii
    int scale = 100; // 0 means the natural size
    int width = 0; // the page's width in cells; 0: from the scale or the height
    int height = 0; // the page's height in cells; 0: from the scale or the width
    std::vector<std::string> pictures; // every picture, in the order given
    std::string output; // -o: the page file, "-" for standard output; empty with --output-dir
    std::string outputDir; // --output-dir: one page per picture in this folder
    std::string asciiFile; // --ascii: the text the cells take their characters from
    bool open = false;
    bool quiet = false;
    bool autoRotate = true; // --no-auto-rotate: photos keep their stored pixels
    // Shown in the terminal: no -o, standard output a terminal. The page is terminal text
    // sent to standard output ("-"), fitted to the terminal unless a size was given.
    bool toTerminal = false;
    int fitColumns = 0; // the terminal's width in columns to fit the picture to; 0: no fitting

    bool batch() const { return !outputDir.empty(); }
};

// What the command line is read against besides its arguments: whether standard output is a
// terminal, its width, and the environment that says what colours it has. Empty texts are
// variables that are not set (or set to nothing).
struct Surroundings
{
    bool stdoutIsTerminal = false;
    int terminalColumns = 80;
    std::string colorTerm; // COLORTERM
    std::string term; // TERM
    std::string noColor; // NO_COLOR
};

// The colours terminal text gets when --colors is not given: none when NO_COLOR is set (and not
// empty) or TERM is "dumb"; 24-bit when COLORTERM is "truecolor" or "24bit"; 256 when TERM
// names a 256-colour terminal; 16 for any other TERM, and when TERM is not set.
TerminalColors terminalColorsFrom(const Surroundings &surroundings);

// Parses the arguments after the program name with the C library's getopt_long: short options
// combine (-qs50), values are joined or follow (--title=T, --title T, -oFILE, -o FILE), long
// options may be shortened while they stay unambiguous, and "--" ends the options. Never
// exits or prints. One call at a time: the C library's parser keeps its state in globals.
// The surroundings decide what a command line without -o means (the picture shown on a
// terminal, or a usage error) and the terminal text's colours without --colors; the first form
// reads the arguments as if standard output were no terminal and no variable were set.
Arguments parseArguments(const std::vector<std::string> &args);
Arguments parseArguments(const std::vector<std::string> &args, const Surroundings &surroundings);

// The page a picture gets in the --output-dir folder: the picture's file name without its
// extension, with ".htm" added (".ans" for terminal text).
std::string batchPageName(const std::string &picture, PageFormat format = PageFormat::Html);

// The page's size in cells for a picture of naturalWidth x naturalHeight pixels and the
// --width and --height given (0 for one not given): both given, exactly those; one given, the
// other follows the picture's shape, rounded to the nearest cell and at least 1.
struct CellSize
{
    int64_t width = 0;
    int64_t height = 0;
};
CellSize cellSize(int naturalWidth, int naturalHeight, int width, int height);

// The size in cells of a picture shown in a terminal of `columns` columns with a fill of
// `fillLength` characters: as many cells as the columns hold, and rows after the picture's
// shape, taking a character cell to be twice as tall as it is wide (so with a one-character
// fill, half as many rows as cells of two characters would have).
CellSize terminalCellSize(int naturalWidth, int naturalHeight, int columns, int fillLength);

// The text of --help and of --version.
std::string helpText();
std::string versionText();

} // namespace tessik::cli
