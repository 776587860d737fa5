// SPDX-License-Identifier: MIT
#pragma once

// What an SVG document's filters cost to draw, foreseen before librsvg draws them. librsvg
// cannot be stopped inside a band (svgbands.h), and every band draws each filter onto layers
// the size of the whole page, so one primitive whose work grows with its parameters (octaves
// of turbulence, a morphology radius, a convolution's order, a long chain of primitives) would
// run past any budget. The pre-pass (svgdocument.h) reads each <filter> and counts how often
// it is applied (each <use> counting as often as it repeats); before a page is drawn, the
// filters that would take it past its budget, or whose layers would need more than
// maxSvgFilterBytes, are left out, the most costly first: the elements they apply to are drawn
// unfiltered (their filter becomes none: one naming no element still costs librsvg a layer).
//
// The costs are nanoseconds per pixel of the page for one application, measured on librsvg
// 2.54 (a 400 x 400 page to 4,000 x 4,000); the region a filter covers is taken to be the whole
// page, which it is at most (librsvg clips it to the page).

#include "svglayers.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <chrono>
#include <utility>
#include <vector>

namespace tessik::decoding::svg {

// Every further octave of turbulence adds noise of half the amplitude of the one before (and
// twice the frequency): past ten octaves what is added is below 1/1000 of the range, which no
// 8-bit colour shows, while each octave costs as much as the first. The pre-pass writes larger
// counts as this.
inline constexpr int maxTurbulenceOctaves = 10;

// librsvg 2.54 aborts the program (a panic in its matrix code) on an feConvolveMatrix of more
// cells than this. The pre-pass writes a larger one as a kernel librsvg refuses (of the wrong
// size, which leaves the filter's element undrawn), and a filter holding one is always left
// out before drawing (so its element is drawn unfiltered).
inline constexpr double maxConvolveCells = 400;

// Whether an feConvolveMatrix of this order attribute is past maxConvolveCells.
bool convolutionTooLarge(QStringView order);

// The layers of one filter drawn at once (the page, the source, each named result).
inline constexpr qint64 maxSvgFilterBytes = qint64(1) << 30;

struct FilterCost
{
    QString id;
    double nanosecondsPerPixel = 0; // of what does not depend on the scale
    std::vector<QSizeF> morphologyRadii; // in user units
    int layers = 2; // page-sized layers held at once
    bool undrawable = false; // it holds what librsvg cannot draw
    qint64 applications = 0;
};

// The filters of one document, as the pre-pass read them.
struct FilterCosts
{
    std::vector<FilterCost> filters; // applied ones only
    std::vector<LayerCost> layers; // drawn ones only (svglayers.h)
    QSizeF userSize; // the root's size in user units (its viewBox, else its natural size), set by the reader

    // The ids of the filters to leave out when drawing a page of `size` within `budget`, and
    // the keys of the layers (layerKey()), which share the budget with them. `keptPerBand`, when
    // given, gets what the filters and layers kept are foreseen to cost each band: a part of a
    // band's time that does not shrink with its height.
    QSet<QString> tooCostly(QSize size, std::chrono::nanoseconds budget,
                            std::chrono::nanoseconds *keptPerBand = nullptr) const;
};

// Reads the filters while the pre-pass walks the document: `start` for each element (its index
// in document order), `end` after it, `sheet` for the text of each <style>. Filters sharing an
// id are counted as one, of all their costs: all of them are left out together.
class FilterScan
{
public:
    void start(QStringView name, const QXmlStreamAttributes &attributes, int index);
    void end();
    void sheet(QStringView css);

    // The costs, given how often each element is drawn and how many are drawn in all.
    FilterCosts finish(const std::vector<qint64> &times, qint64 drawn) const;

private:
    struct Reference
    {
        int element;
        QString id;
    };
    std::vector<FilterCost> m_filters;
    QHash<QString, int> m_byId;
    std::vector<Reference> m_references;
    QSet<QString> m_sheetReferences;
    std::vector<std::pair<int, qint64>> m_functionUses; // elements using filter functions, and how many
    qint64 m_sheetFunctions = 0;
    int m_depth = 0;
    int m_filterDepth = -1; // the depth of the <filter> open, -1 when none is
    int m_open = -1; // its index in m_filters
};

// The id under which the CSS filter functions (blur(), drop-shadow(), ...) of a document are
// counted and left out, all together; an id no reference can name (it holds a space).
QString filterFunctionsKey();

// The value of a numOctaves attribute as the pre-pass writes it.
QString clampedOctaves(QStringView value);

// `document` (the pre-pass's output) without the <filter> elements named by `ids`, and with
// every reference to them (in filter and style attributes and style sheets) written as none;
// with filterFunctionsKey() among them, every filter property using filter functions is none.
// The elements whose layer keys are among `ids` lose what makes them draw a layer: their
// opacity, mask, clip-path, mix-blend-mode and isolation attributes are left out, and the same
// declarations of their style attribute are set to what draws none.
QByteArray withoutFilters(const QByteArray &document, const QSet<QString> &ids);

// The phrase for the note on a picture drawn in part.
QString filtersLeftOutPhrase(qint64 count);

} // namespace tessik::decoding::svg
