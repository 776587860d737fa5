// SPDX-License-Identifier: MIT
#pragma once

// What an SVG document's layers cost to draw, foreseen before librsvg draws them, as its
// filters' are (svgfilters.h). An element with a group opacity, a mask, a clip path, a blend
// mode or an isolated group is drawn by librsvg onto a layer the size of the whole page, which
// is then composited onto what holds it; each band draws every layer again, and a layer inside
// a layer costs its own page-sized pass too, so a few hundred nested groups take minutes,
// within one band librsvg cannot be stopped in. When the page's layers (with its filters)
// would take it past its budget, the excess ones are left out, the most costly first and,
// among those that cost the same, the deepest first: their element is drawn without the
// effect (no opacity, mask, clip path or blend), with all it holds.
//
// The pre-pass reads the layers from the document it wrote (svgdocument.h), so that an
// element is named by its place among that document's elements in document order.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <vector>

namespace tessik::decoding::svg {

struct LayerCost
{
    int element = 0; // its place among the document's elements
    int depth = 0; // the layers around it in the document
    double nanosecondsPerPixel = 0; // of the page, for one application
    qint64 applications = 0;
};

// Reads the layers while the pre-pass walks the document it wrote: `start` for each element
// (its index in document order), `end` after it.
class LayerScan
{
public:
    void start(QStringView name, const QXmlStreamAttributes &attributes, int index);
    void end();
    bool empty() const { return m_layers.empty(); }

    // The costs, given how often each element is drawn.
    std::vector<LayerCost> finish(const std::vector<qint64> &times) const;

private:
    std::vector<LayerCost> m_layers;
    std::vector<char> m_open; // per open element: whether it draws a layer
    int m_depth = 0; // layers open
    int m_filterDepth = 0; // <filter> elements open: their primitives draw no group layers
};

// The page-sized layer one element draws, nanoseconds per pixel, or 0 when it draws none.
double layerCostOf(const QXmlStreamAttributes &attributes);

// The key under which tooCostly() (svgfilters.h) names a layer to leave out: an id no
// reference can name (it holds a space).
QString layerKey(int element);

// The elements the layer keys among `keys` name.
QSet<int> layerElements(const QSet<QString> &keys);

// Whether an attribute is one that makes its element draw a layer.
bool isLayerAttribute(QStringView name);

// A style attribute's text with the declarations that make a layer set to what makes none.
QString withoutLayerDeclarations(const QString &style);

// The phrases for the note on a picture drawn in part, for what tooCostly() left out.
QStringList costlyPhrases(const QSet<QString> &keys);

} // namespace tessik::decoding::svg
