#pragma once

#include "pageoptions.h"

#include <string>
#include <vector>

namespace tessik::cli {

enum class Action { Run, Help, Version, UsageError };

// What the command line asks for. Paths and texts are UTF-8, as given.
struct Arguments
{
    Action action = Action::Run;
    std::string error; // the usage error, for Action::UsageError
    PageOptions page; // pictureFile, htmlFile, scale and every page option
    int scale = 100; // 0 means the natural size
    std::string asciiFile;
    bool open = false;
    bool quiet = false;
};

// Parses the arguments after the program name. Never exits or prints.
Arguments parseArguments(const std::vector<std::string> &args);

// The text of --help and of --version.
std::string helpText();
std::string versionText();

} // namespace tessik::cli
