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

#include <array>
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
// (its index in document order), `end` after it, `sheet` for the text of each <style>. A
// sheet's rule is taken to apply to every element of its selectors' last name, classes and id,
// whatever else they ask: at most what the renderer applies it to.
class LayerScan
{
public:
    // With `keepElements` false, it only learns whether anything sets a layer's property
    // (empty()), keeping nothing per element: the pre-pass's first reading.
    explicit LayerScan(bool keepElements = true)
        : m_keep(keepElements)
    {
    }
    void start(QStringView name, const QXmlStreamAttributes &attributes, int index);
    void end();
    void sheet(QStringView css);
    bool empty() const { return !m_any; }

    // The costs, given how often each element is drawn.
    std::vector<LayerCost> finish(const std::vector<qint64> &times) const;

private:
    struct Scanned
    {
        int index = 0;
        int parent = -1; // in m_elements
        QString name;
        QString id;
        QStringList classes;
        std::array<signed char, 5> presentation {}; // per property: 1 a layer, 0 none, -1 not set
        std::array<signed char, 5> style {};
    };
    struct Selector
    {
        QString name; // empty for any
        QString id;
        QStringList classes;
        bool matches(const Scanned &element) const;
    };
    struct Rule
    {
        std::vector<Selector> selectors;
        std::array<signed char, 5> flags {};
    };
    std::vector<Scanned> m_elements;
    std::vector<Rule> m_rules;
    std::vector<int> m_open;
    bool m_keep = true;
    bool m_any = false; // an element or a rule sets a layer's property
};

// The key under which tooCostly() (svgfilters.h) names a layer to leave out: an id no
// reference can name (it holds a space).
QString layerKey(int element);

// The elements the layer keys among `keys` name.
QSet<int> layerElements(const QSet<QString> &keys);

// Whether an attribute is one that makes its element draw a layer.
bool isLayerAttribute(QStringView name);

// A style attribute's text with the declarations that make a layer set to what makes none.
QString withoutLayerDeclarations(const QString &style);

// Declarations that make no layer, beating a style sheet's (written after the style attribute's
// own, on an element whose layer is left out).
QString neutralLayerDeclarations();

// The phrases for the note on a picture drawn in part, for what tooCostly() left out.
QStringList costlyPhrases(const QSet<QString> &keys);

} // namespace tessik::decoding::svg
