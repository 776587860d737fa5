// SPDX-License-Identifier: MIT
#pragma once

#include "cliargs.h"
#include "result.h"

#include <QString>

#include <cstdint>
#include <string>

namespace tessik::cli {

// The memory a batch may spend on its pictures beyond what the program holds already: the
// room left under its address-space and data limits (ulimit -v, ulimit -d) and the memory the
// system has available, whichever is least; UINT64_MAX when nothing says.
uint64_t batchMemoryBudget();

// About how much memory writing the page of `picture` takes, told from its file before it is
// read: the file's bytes, the decoded picture (its natural size from its header), the canvas at
// the size the command line asks for, the page's buffers and the threads' stacks. A vector
// picture (a metafile, SVG) or a file whose header tells nothing is taken at the largest size
// such a picture is drawn at, so it runs on its own where memory is short.
uint64_t pictureMemoryNeed(const std::string &picture, const Arguments &args);

// Whether a picture that failed beside others is tried again alone: when it, or its page, ran
// short of memory (the readers, the canvas and the page writer give such failures the kind
// NoMemory, whatever their words), rather than being bad; and only in the first round.
bool triedAgainAlone(const decoding::Failure &failure, bool ranBesideOthers, bool retrying);

} // namespace tessik::cli
