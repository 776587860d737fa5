// SPDX-License-Identifier: MIT
#pragma once

// SVG documents of a few kilobytes that ask for a great deal of drawing: a group of shapes used
// 10 times in a group used many times more, over 800 x 600. The budget tests draw them, and the
// SVG benchmark times them.

#include <QByteArray>

namespace tessik::test {

// A document whose uses repeat `shapes` (SVG elements) `repeats` x 10 times.
QByteArray repeatedSvgDocument(const QByteArray &shapes, int repeats);

// 10 texts "Hello W", stroked and filled.
QByteArray strokedSvgTexts();

// 10 zigzag paths of 40 points each, stroked and filled.
QByteArray zigzagSvgPaths();

// The zigzag paths repeated to 5,000 paths.
QByteArray svgOf5000Paths();

} // namespace tessik::test
