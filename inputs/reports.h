// SPDX-License-Identifier: MIT
#pragma once

#include "choosers.h"

#include <QString>

namespace tessik::inputs {

// The message for a missing input: 1 picture file, 2 html file, 3 fill, 4 ascii picture
// file; empty for any other code.
QString missingInputMessage(int code);

// Reports missing inputs, one per attempt: the first report shows its message and opens the
// chooser for the input (or, for the fill, puts the default back); later reports of the same
// attempt stay silent. The caller ends the attempt by testing and clearing ErrShown.
class Reports
{
public:
    Reports(InputHost &host, Choosers &choosers, platform::MessageReporter &messages);

    // Reports missing input `codz` (see missingInputMessage) unless one was reported in this
    // attempt already; a code outside 1 to 4 shows nothing.
    void Errcodz(int codz);

    // Loads the ascii picture text from the file named in its box; with the box empty, reports
    // the missing file instead.
    void AsciiGen();

    // The checks before a run: picture file, html file and fill must be there. True when the
    // run may go on; false when an input was reported (ErrShown is then clear again).
    bool checkRunInputs();

    // Set by the first report of an attempt; cleared by whoever ends the attempt.
    bool ErrShown = false;

private:
    InputHost &m_host;
    Choosers &m_choosers;
    platform::MessageReporter &m_messages;
};

} // namespace tessik::inputs
