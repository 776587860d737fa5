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

// What the command line asks for. Paths and texts are UTF-8, as given.
struct Arguments
{
    Action action = Action::Run;
    std::string error; // the usage error, for Action::UsageError
    PageOptions page; // pictureFile (the first picture), htmlFile, scale and every page option
    int scale = 100; // 0 means the natural size
    int width = 0; // the page's width in cells; 0: from the scale or the height
    int height = 0; // the page's height in cells; 0: from the scale or the width
    std::vector<std::string> pictures; // every picture, in the order given
    std::string outputDir; // --output-dir: one page per picture in this folder
    std::string asciiFile;
    bool open = false;
    bool quiet = false;
    bool autoRotate = true; // --no-auto-rotate: photos keep their stored pixels

    bool batch() const { return !outputDir.empty(); }
};

// Parses the arguments after the program name with the C library's getopt_long: short options
// combine (-qs50), values are joined or follow (--title=T, --title T, -oFILE, -o FILE), long
// options may be shortened while they stay unambiguous, and "--" ends the options. Never
// exits or prints. One call at a time: the C library's parser keeps its state in globals.
Arguments parseArguments(const std::vector<std::string> &args);

// The page a picture gets in the --output-dir folder: the picture's file name without its
// extension, with ".htm" added.
std::string batchPageName(const std::string &picture);

// The page's size in cells for a picture of naturalWidth x naturalHeight pixels and the
// --width and --height given (0 for one not given): both given, exactly those; one given, the
// other follows the picture's shape, rounded to the nearest cell and at least 1.
struct CellSize
{
    int64_t width = 0;
    int64_t height = 0;
};
CellSize cellSize(int naturalWidth, int naturalHeight, int width, int height);

// The text of --help and of --version.
std::string helpText();
std::string versionText();

} // namespace tessik::cli
