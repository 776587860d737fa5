// SPDX-License-Identifier: MIT
#pragma once

#include "generationrun.h"
#include "pageoptions.h"
#include "result.h"

#include <QString>

#include <string_view>

namespace tessik::platform {

// The whole page is in place, or it failed and the old page (if any) is untouched: a failure of
// the kind Stopped when the progress callback stopped the run, NoMemory when the page's buffers
// or its thread could not be had, else one whose message names the file and the reason.
using PageWriteResult = decoding::Result<void>;

// The files a page is made from, which the page must never replace. Empty paths are not checked.
struct PageInputs
{
    QString picture;
    QString asciiFile;
    // The picture came from standard input: when that is a plain file, the page must not be it.
    bool pictureOnStandardInput = false;
};

// Generates the page for `canvas` into the file at `path`, whole or not at all (PageFile):
// the one way both the window and the command-line tool write a page, so both write the
// same bytes. `progress` is called after every row as in generatePage(). A path that names one
// of the `inputs` (the same file, by any name) is refused before anything is written.
PageWriteResult writePageFile(const Canvas &canvas, const PageOptions &options, std::string_view asciiText,
                              const QString &path, const RunProgress &progress, const PageInputs &inputs);

} // namespace tessik::platform
