// SPDX-License-Identifier: MIT
#pragma once

// What drawing a vector picture (a metafile or an SVG) did, and the note a user reads when it was drawn
// only in part. The command-line tool and the window show the same note.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

namespace tessik::decoding {

// A stop another thread may ask for while a picture is drawn (the window closing, a signal to
// the command-line tool). Drawing looks at it between records, elements or bands and ends soon
// after it is set; the caller then discards the drawing.
using DrawStop = std::atomic<bool>;

struct DrawReport
{
    qint64 played = 0; // records drawn or applied
    qint64 skipped = 0; // records not drawn (unsupported, too short for their kind, bad index)
    // Why drawing stopped before the last record (the drawing budget ran out, or memory): a
    // phrase such as "drawing stopped because ...". Empty when every record was played.
    QString stopped;
    // Drawing could not start or go on for want of memory: the picture is not usable.
    bool outOfMemory = false;
    // What reading the picture left out before drawing (an SVG picture's references to other
    // files, say), each as a phrase such as "2 references to things outside it were left out (...)".
    QStringList leftOut;

    // Whether the picture was drawn only in part (records skipped or left out, or drawing
    // stopped).
    bool partial() const { return skipped > 0 || !stopped.isEmpty() || !leftOut.isEmpty(); }
};

// The note for a picture drawn only in part, naming the file (as given, with the system's
// separators) and what was left out, e.g. `The picture "a.wmf" was drawn only in part: 3 of
// its records were not drawn (kinds Tessik does not draw, or damaged).` Empty when the
// report is not partial.
QString partialDrawingNote(const QString &pictureName, const DrawReport &report);

} // namespace tessik::decoding
