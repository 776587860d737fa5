// SPDX-License-Identifier: MIT
#pragma once

#include "cliargs.h"

namespace tessik::cli {

// The surroundings of this process: whether standard output is a terminal, its width (from
// the terminal itself, else the COLUMNS variable, else 80) and the variables that say what
// colours it shows (COLORTERM, TERM, NO_COLOR).
Surroundings currentSurroundings();

} // namespace tessik::cli
