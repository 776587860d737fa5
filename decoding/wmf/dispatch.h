// SPDX-License-Identifier: MIT
#pragma once

// Plays one record of a Windows metafile: reads its 16-bit parameters and calls the engine.

#include "gdi/engine.h"
#include "records.h"

namespace tessik::decoding::wmf {

// Plays the record `function` with its parameters. Records too short for their kind are
// skipped and counted. False when playing must stop: the end-of-file record, a file limit or
// the drawing budget (the engine's problem() says which).
bool playRecord(Engine &engine, quint8 function, const RecordParams &p);

} // namespace tessik::decoding::wmf
