// SPDX-License-Identifier: MIT
#pragma once

#include "previewscene.h"

#include <QImage>
#include <QRect>

namespace tessik::window {

// Draws the part `tile` (in device pixels of a page drawn at `scale` device pixels to a CSS
// pixel) of the scene's page into an image of the tile's size, marked with `ratio` as its
// device pixel ratio.
QImage renderTile(const PreviewScene &scene, QRect tile, double scale, double ratio);

} // namespace tessik::window
