// SPDX-License-Identifier: MIT
#pragma once

// Object creation: the metafile's records that create pens, brushes (also from bitmaps),
// fonts, palettes and regions, decoded into objects of the engine's table.

#include "gdi/engine.h"
#include "records.h"

namespace tessik::decoding::wmf {

// Decodes the creation record `function` and adds its object to `engine` (a record too short
// or unknown still takes a slot). False when the object table is full: the file is refused.
bool createObject(Engine &engine, quint8 function, const RecordParams &p);

} // namespace tessik::decoding::wmf
