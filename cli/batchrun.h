// SPDX-License-Identifier: MIT
#pragma once

#include "cliargs.h"

#include <string>

namespace tessik::cli {

// Writes one page for each of the batch's pictures into its --output-dir folder, each whole
// or not at all as a single page is, several at once (at most one per processor core, and only
// as many as the memory the program may use holds; a picture that ran short of memory beside
// others is tried again alone at the end), with one progress bar for the batch and one line on
// standard error for each picture that failed.
// `ascii` is the ascii picture text, read once for every page. Returns the exit status: 0 when
// every page was written, 1 when any failed (the others are written), 128 plus the signal's
// number when a stop signal ended the batch (the pages not finished by then are not written).
int runBatch(const Arguments &args, const std::string &ascii);

} // namespace tessik::cli
