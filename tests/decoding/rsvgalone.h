// SPDX-License-Identifier: MIT
#pragma once

// The control for the reference tests: librsvg on its own, given the file by name (so with the
// file as its base), as any program that calls it plainly would. What it reads from beside
// the file, Tessik must not.

#include <QImage>
#include <QSize>
#include <QString>

namespace tessik::test {

// The SVG file at `path` drawn by librsvg over a white picture of `size`, or a null image when
// librsvg cannot read it.
QImage drawnByLibrsvgAlone(const QString &path, QSize size);

} // namespace tessik::test
