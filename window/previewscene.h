// SPDX-License-Identifier: MIT
#pragma once

#include "previewlayout.h"
#include "runmerger.h"
#include "workingpicture.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessik::window {

// Everything the preview draws one page from, made once per change of the options on the
// preview's worker thread and then only read: the canvas, its colours as the page writes them
// (merged into runs under a colour tolerance), the characters of every cell, the background
// and the cell layout.
struct PreviewScene
{
    uint64_t id = 0;
    PageOptions options;
    CellLayout layout;
    std::shared_ptr<const inputs::CanvasImage> canvas; // the working canvas
    // Under a colour tolerance, the colours a row is written in are merged the first time the
    // row is drawn (rows are merged each on its own), so a change shows once the rows in sight
    // are merged. Only the thread that draws the scene touches them.
    mutable std::optional<RunMerger> merger;
    mutable std::vector<std::vector<uint32_t>> mergedRows;
    std::string asciiText; // UTF-8, as the window holds it
    bool asciiMode = false; // the cells take the ascii picture's characters
    int asciiRepeat = 0; // each ascii character is written this many times (0 to 2)
    std::u32string asciiCharacters; // the ascii text's characters, when in use
    QString fill; // the fill's characters
    int64_t background = -1; // the colour value the fill is blanked on, -1 for none
    QColor pageColor; // the page's background colour
    QImage backgroundImage; // tiled over the page when the page has one
    double bodyWidth = 0; // the page's width less its margins, for centring
    double coverage = 0.3; // how much of a cell its characters' ink covers, for small zooms

    size_t columns() const { return canvas ? canvas->width() : 0; }
    size_t rows() const { return canvas ? canvas->height() : 0; }
    uint32_t writtenColor(size_t x, size_t y) const { return merger ? mergedRow(y)[x] : canvas->pixel(x, y); }
    const uint32_t *mergedRow(size_t y) const;
    // Appends the characters written in cell (x, y): none for a blank cell or one past the
    // ascii text (false then).
    bool appendCellText(QString &out, size_t x, size_t y) const;
    // Whether cell (x, y) holds a character with ink.
    bool inked(size_t x, size_t y) const;
    // The number of characters row `y` holds (fewer than the others past the ascii text's end).
    size_t rowCharacters(size_t y) const;
};

// Fills in what a scene derives from its options: the ascii characters, the fill, the
// background colour, the ink coverage and the merger of a colour tolerance.
void completeScene(PreviewScene &scene);

// The background image the options give the page, decoded; null without one or when it cannot
// be read (a browser then shows the background colour alone). A relative path is taken to be
// beside the page file `pageFile`, as a browser takes it.
QImage backgroundImageOf(const PageOptions &options, const QString &pageFile);

} // namespace tessik::window
