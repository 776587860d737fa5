// SPDX-License-Identifier: MIT
#include "terminalsurroundings.h"

#include <cstdlib>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace tessik::cli {

namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// COLUMNS as a width, 0 when it is not a whole number from 1 to 99999.
int columnsVariable()
{
    const std::string text = variable("COLUMNS");
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace

Surroundings currentSurroundings()
{
    Surroundings surroundings;
    surroundings.stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    winsize size = {};
    if (surroundings.stdoutIsTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        surroundings.terminalColumns = size.ws_col;
    else if (const int columns = columnsVariable(); columns > 0)
        surroundings.terminalColumns = columns;
    surroundings.colorTerm = variable("COLORTERM");
    surroundings.term = variable("TERM");
    surroundings.noColor = variable("NO_COLOR");
    return surroundings;
}

} // namespace tessik::cli
