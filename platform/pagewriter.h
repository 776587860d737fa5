// SPDX-License-Identifier: MIT
#pragma once

#include "generationrun.h"
#include "pageoptions.h"

#include <QString>

#include <string_view>

namespace tessik::platform {

struct PageWriteResult
{
    enum class Outcome {
        Written, // the whole page is in place
        Stopped, // the progress callback stopped the run; the old page (if any) is untouched
        Failed, // see error; the old page (if any) is untouched
    };
    Outcome outcome = Outcome::Failed;
    QString error; // names the file and the reason; empty unless Failed

    bool written() const { return outcome == Outcome::Written; }
};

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
