// SPDX-License-Identifier: MIT
#include "svgdocument.h"

#include "svgpicture.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace tessik::decoding::svg {

namespace {

const QString xlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
const QString xincludeNamespace = QStringLiteral("http://www.w3.org/2001/XInclude");

bool isHref(const QXmlStreamAttribute &attribute)
{
    return attribute.name().compare(QLatin1String("href"), Qt::CaseInsensitive) == 0;
}

// Elements dropped with everything inside them: no renderer of ours draws them, and what they
// hold (scripts, other documents) is not for us.
bool isDropped(const QXmlStreamReader &xml)
{
    return xml.name() == u"script" || xml.name() == u"foreignObject" || xml.namespaceUri() == xincludeNamespace;
}

// Style text with its shape-rendering and text-rendering declarations renamed into properties
// no renderer knows: drawing is aliased (svgrenderer.h) by a user style sheet, which librsvg
// lets a document's !important rule beat. (Style text with escapes never gets here whole.)
QString withoutRenderingHints(QString css)
{
    if (!css.contains(QLatin1String("-rendering"), Qt::CaseInsensitive))
        return css;
    css.replace(QLatin1String("shape-rendering"), QLatin1String("x-shape-hint"), Qt::CaseInsensitive);
    css.replace(QLatin1String("text-rendering"), QLatin1String("x-text-hint"), Qt::CaseInsensitive);
    return css;
}

// One element, for counting what drawing it costs.
struct Element
{
    std::vector<int> children;
    QString uses; // for <use>: the id it repeats
    qint64 characters = 0; // of text directly inside it, when it is inside a <text>
};

struct Scan
{
    std::vector<Element> elements;
    QHash<QString, int> ids;
    QSet<QString> idSet;
    QXmlStreamAttributes root;
    std::vector<qint64> times; // how often each element is drawn, at most maxSvgDrawnElements + 1
    std::vector<char> cut; // <use> elements left out: they lead back to what holds them
    FilterScan filters;
    LayerScan layers { false }; // whether there are layers; the document written is read for them
};

QString readStructure(const QByteArray &document, Scan &scan)
{
    QXmlStreamReader xml(document);
    std::vector<int> open;
    std::vector<char> textOpen; // per open element: whether it is a <text>
    int insideText = 0;
    int insideStyle = 0;
    QString sheet; // the text of the <style> open, whole: pieces could split a url(
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (scan.elements.empty() && xml.name() != u"svg") {
                return QStringLiteral("it is an XML document whose first element is <%1>, not an SVG picture")
                    .arg(xml.qualifiedName().toString().left(40));
            }
            if (open.size() >= size_t(maxSvgDepth))
                return QStringLiteral("the SVG document nests its elements more than %1 deep, more than Tessik reads")
                    .arg(maxSvgDepth);
            const int index = int(scan.elements.size());
            scan.elements.emplace_back();
            if (!open.empty())
                scan.elements[size_t(open.back())].children.push_back(index);
            open.push_back(index);
            const bool text = xml.name() == u"text";
            textOpen.push_back(text);
            insideText += text ? 1 : 0;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (index == 0)
                scan.root = attributes;
            scan.filters.start(xml.name(), attributes, index);
            scan.layers.start(xml.name(), attributes, index);
            insideStyle += xml.name() == u"style" ? 1 : 0;
            const bool use = xml.name() == u"use";
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.qualifiedName() == u"id" || attribute.qualifiedName() == u"xml:id") {
                    scan.ids.insert(attribute.value().toString(), index);
                    scan.idSet.insert(attribute.value().toString());
                }
                if (use && isHref(attribute) && attribute.value().trimmed().startsWith(u'#'))
                    scan.elements[size_t(index)].uses = attribute.value().trimmed().mid(1).toString();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            scan.filters.end();
            scan.layers.end();
            if (xml.name() == u"style" && --insideStyle == 0) {
                scan.filters.sheet(sheet);
                scan.layers.sheet(sheet);
                sheet.clear();
            }
            open.pop_back();
            insideText -= textOpen.back() ? 1 : 0;
            textOpen.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (insideStyle > 0)
                sheet += xml.text();
            if (insideText > 0 && !open.empty())
                scan.elements[size_t(open.back())].characters += xml.text().size();
            break;
        default:
            break;
        }
    }
    if (xml.hasError()) {
        return QStringLiteral("the SVG document cannot be read (line %1: %2)")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    }
    if (scan.elements.empty())
        return QStringLiteral("the SVG document has no elements");
    return {};
}

// How many elements drawing the document visits, each <use> counting what it repeats, and how
// often each is drawn. A <use> that leads back to what holds it (directly or through other
// uses) is cut: it is marked in `scan.cut`, draws nothing and is left out of the document, as
// renderers skip it. -1 when more than maxCutUses are. Iterative: chains of uses may be as long
// as the document.
constexpr int maxCutUses = 64;

qint64 drawnElements(Scan &scan)
{
    const std::vector<Element> &elements = scan.elements;
    constexpr qint64 cap = maxSvgDrawnElements + 1;
    scan.cut.assign(elements.size(), 0);
    // The element a <use> repeats, unless it is cut or names nothing.
    const auto usedBy = [&](int e) -> int {
        if (scan.cut[size_t(e)] || elements[size_t(e)].uses.isEmpty())
            return -1;
        const auto target = scan.ids.constFind(elements[size_t(e)].uses);
        return target != scan.ids.constEnd() ? *target : -1;
    };
    // What drawing `e` draws: its children and what it repeats, without a copy of the list.
    const auto forEachDependency = [&](int e, const auto &visit) {
        for (const int child : elements[size_t(e)].children)
            visit(child, false);
        if (const int used = usedBy(e); used >= 0)
            visit(used, true);
    };
    std::vector<qint64> cost;
    std::vector<char> state; // 0 new, 1 open, 2 done
    std::vector<int> finished;
    std::vector<int> parent; // the element the depth-first walk came from
    std::vector<char> byUse; // whether it came through the parent's <use>
    for (int cuts = 0;; ++cuts) {
        cost.assign(elements.size(), 0);
        state.assign(elements.size(), 0);
        parent.assign(elements.size(), -1);
        byUse.assign(elements.size(), 0);
        finished.clear();
        // A cycle closes from `from` to the open element `to`: the <use> to cut is the last one
        // on the walk's path from `to` down to `from` (there is one: the elements' nesting alone
        // has no cycle).
        int cutAt = -1;
        struct Step
        {
            int element;
            bool finishing;
            int from;
            bool viaUse;
        };
        std::vector<Step> stack { { 0, false, -1, false } };
        while (!stack.empty() && cutAt < 0) {
            const Step step = stack.back();
            stack.pop_back();
            const int e = step.element;
            if (step.finishing) {
                qint64 total = 1;
                forEachDependency(e, [&](int d, bool) { total = std::min(total + cost[size_t(d)], cap); });
                cost[size_t(e)] = total;
                state[size_t(e)] = 2;
                finished.push_back(e);
                continue;
            }
            if (state[size_t(e)] != 0)
                continue;
            state[size_t(e)] = 1;
            parent[size_t(e)] = step.from;
            byUse[size_t(e)] = step.viaUse;
            stack.push_back({ e, true, -1, false });
            forEachDependency(e, [&](int d, bool viaUse) {
                if (cutAt >= 0)
                    return;
                if (state[size_t(d)] == 1) {
                    if (viaUse) {
                        cutAt = e;
                        return;
                    }
                    for (int at = e; at >= 0 && at != d; at = parent[size_t(at)]) {
                        if (byUse[size_t(at)]) {
                            cutAt = parent[size_t(at)];
                            return;
                        }
                    }
                    cutAt = e; // not reached: a child cannot be open unless a <use> led to it
                    return;
                }
                if (state[size_t(d)] == 0)
                    stack.push_back({ d, false, e, viaUse });
            });
        }
        if (cutAt < 0)
            break;
        if (cuts == maxCutUses)
            return -1;
        scan.cut[size_t(cutAt)] = 1;
    }
    // Parents finish after what they draw, so the reverse order passes each element's count on
    // to what it draws before that is passed further.
    scan.times.assign(elements.size(), 0);
    scan.times[0] = 1;
    for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
        forEachDependency(*it, [&](int d, bool) {
            scan.times[size_t(d)] = std::min(scan.times[size_t(d)] + scan.times[size_t(*it)], cap);
        });
    }
    return cost[0];
}

// Writes the safe document, as the header describes.
class Writer
{
public:
    Writer(const Scan &scan, CleanedDocument &cleaned)
        : m_scan(scan)
        , m_filter(scan.idSet)
        , m_out(&cleaned.bytes)
    {
    }

    void write(const QByteArray &document)
    {
        QXmlStreamReader xml(document);
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartDocument:
                m_out.writeStartDocument();
                break;
            case QXmlStreamReader::EndDocument:
                m_out.writeEndDocument();
                break;
            case QXmlStreamReader::StartElement:
                startElement(xml);
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                characters(xml);
                break;
            case QXmlStreamReader::DTD:
                // Entities declared outside the document are never read.
                for (const QXmlStreamEntityDeclaration &entity : xml.entityDeclarations()) {
                    if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                        ++m_filter.leftOut().references;
                }
                break;
            case QXmlStreamReader::EntityReference:
                // An entity the document type declares outside the document: never read.
                if (m_dropDepth == 0)
                    ++m_filter.leftOut().references;
                break;
            default: // the document type, comments, processing instructions
                break;
            }
        }
    }

    const LeftOut &leftOut() const { return m_filter.leftOut(); }

private:
    void startElement(const QXmlStreamReader &xml)
    {
        const int index = ++m_index;
        m_open.push_back(index);
        if (m_dropDepth == 0 && xml.namespaceUri() == xincludeNamespace)
            ++m_filter.leftOut().references; // it names another document
        if (m_dropDepth > 0 || isDropped(xml)) {
            ++m_dropDepth;
            return;
        }
        if (m_scan.cut[size_t(index)]) {
            ++m_dropDepth;
            ++m_filter.leftOut().repeatingUses;
            return;
        }
        const bool style = xml.name() == u"style";
        m_style += style ? 1 : 0;
        m_text += xml.name() == u"text" ? 1 : 0;
        m_kinds.push_back(char((xml.name() == u"text" ? 1 : 0) | (style ? 2 : 0)));
        m_out.writeStartElement(xml.qualifiedName().toString());

        const QXmlStreamAttributes attributes = xml.attributes();
        QString href;
        bool hasHref = false;
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (isHref(attribute) && !hasHref) {
                hasHref = true;
                href = attribute.value().toString();
            }
        }
        QString kept;
        if (hasHref) {
            if (xml.name() == u"image")
                kept = m_filter.embeddedPicture(href);
            else if (m_filter.namesElement(href))
                kept = href.trimmed();
            else if (xml.name() != u"a" && !href.trimmed().isEmpty()) // a link draws nothing
                ++m_filter.leftOut().references;
        }

        for (const QXmlStreamNamespaceDeclaration &ns : xml.namespaceDeclarations()) {
            if (!kept.isEmpty() && ns.prefix() == u"xlink")
                continue; // declared below, for the reference kept
            m_out.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QLatin1String("xmlns:") + ns.prefix().toString(),
                                 ns.namespaceUri().toString());
        }
        const bool turbulence = xml.name() == u"feTurbulence";
        // A kernel librsvg would abort on becomes one it refuses (svgfilters.h).
        const bool hugeKernel
            = xml.name() == u"feConvolveMatrix" && convolutionTooLarge(attributes.value(QLatin1String("order")));
        if (hugeKernel) {
            m_out.writeAttribute(QStringLiteral("order"), QStringLiteral("3"));
            m_out.writeAttribute(QStringLiteral("kernelMatrix"), QStringLiteral("0"));
        }
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (isHref(attribute) || attribute.qualifiedName() == u"xml:base")
                continue;
            if (hugeKernel && (attribute.qualifiedName() == u"order" || attribute.qualifiedName() == u"kernelMatrix"))
                continue;
            const QStringView value = attribute.value();
            // A url( or an escape in a style or presentation attribute; an escape elsewhere is
            // only a character unless it could spell a function.
            const bool styled = attribute.qualifiedName() == u"style"
                ? ReferenceFilter::mayHoldReference(value)
                : value.contains(QLatin1String("url("), Qt::CaseInsensitive)
                    || (value.contains(u'\\') && value.contains(u'('));
            const bool styleAttribute = attribute.qualifiedName() == u"style";
            if (!styled) {
                if (turbulence && attribute.qualifiedName() == u"numOctaves") {
                    m_out.writeAttribute(attribute.qualifiedName().toString(), clampedOctaves(value));
                    continue;
                }
                m_out.writeAttribute(attribute.qualifiedName().toString(),
                                     styleAttribute ? withoutRenderingHints(value.toString()) : value.toString());
                continue;
            }
            bool ok = false;
            const QString cleanValue = m_filter.cleanStyle(value, false, ok);
            if (ok)
                m_out.writeAttribute(attribute.qualifiedName().toString(),
                                     styleAttribute ? withoutRenderingHints(cleanValue) : cleanValue);
        }
        if (!kept.isEmpty()) {
            m_out.writeAttribute(QStringLiteral("xmlns:xlink"), xlinkNamespace);
            m_out.writeAttribute(QStringLiteral("xlink:href"), kept);
        }
    }

    void endElement()
    {
        m_open.pop_back();
        if (m_dropDepth > 0) {
            --m_dropDepth;
            return;
        }
        const char kind = m_kinds.back();
        m_kinds.pop_back();
        m_text -= (kind & 1) ? 1 : 0;
        if (kind & 2) {
            // The whole sheet at once: pieces of text and CDATA together could spell what
            // neither holds alone.
            if (--m_style == 0) {
                bool ok = false;
                const QString sheet = m_filter.cleanStyle(m_sheet, true, ok);
                if (ok && !sheet.isEmpty())
                    m_out.writeCDATA(withoutRenderingHints(sheet).replace(QLatin1String("]]>"), QLatin1String("]] >")));
                m_sheet.clear();
            }
        }
        m_out.writeEndElement();
    }

    void characters(const QXmlStreamReader &xml)
    {
        if (m_dropDepth > 0)
            return;
        if (m_style > 0) {
            m_sheet += xml.text();
            return;
        }
        QStringView text = xml.text();
        if (m_text > 0 && !m_open.empty())
            text = withinTextLimit(text, m_scan.times[size_t(m_open.back())]);
        if (xml.isCDATA())
            m_out.writeCDATA(text.toString());
        else
            m_out.writeCharacters(text.toString());
    }

    // The part of `text`, drawn `times` times, that the characters left to draw allow.
    QStringView withinTextLimit(QStringView text, qint64 times)
    {
        times = std::max<qint64>(times, 1);
        const qint64 allowed = std::min<qint64>(text.size(), m_charactersLeft / times);
        qsizetype keep = qsizetype(allowed);
        if (keep > 0 && keep < text.size() && text[keep - 1].isHighSurrogate())
            --keep;
        m_charactersLeft -= qint64(keep) * times;
        m_filter.leftOut().textCharacters += qint64(text.size() - keep) * times;
        return text.first(keep);
    }

    const Scan &m_scan;
    ReferenceFilter m_filter;
    QXmlStreamWriter m_out;
    int m_index = -1;
    std::vector<int> m_open;
    std::vector<char> m_kinds; // per element written: 1 a <text>, 2 a <style>
    int m_dropDepth = 0;
    int m_text = 0; // <text> elements open
    int m_style = 0; // <style> elements open
    QString m_sheet;
    qint64 m_charactersLeft = maxSvgTextCharacters;
};

} // namespace

QString cleanDocument(const QByteArray &document, CleanedDocument &cleaned)
{
    Scan scan;
    if (const QString problem = readStructure(document, scan); !problem.isEmpty())
        return problem;
    const qint64 drawn = drawnElements(scan);
    if (drawn < 0)
        return QStringLiteral("the SVG document has more than %1 <use> elements that repeat themselves, more than "
                              "Tessik reads")
            .arg(maxCutUses);
    if (drawn > maxSvgDrawnElements) {
        return QStringLiteral("the SVG document draws more than %1 elements (its <use> elements repeat each other), "
                              "more than Tessik draws")
            .arg(maxSvgDrawnElements);
    }
    Writer writer(scan, cleaned);
    writer.write(document);
    cleaned.rootAttributes = scan.root;
    cleaned.leftOut = writer.leftOut();
    cleaned.filters = scan.filters.finish(scan.times, drawn);
    // Layers are named by their place in the document written, which leaves elements out: they
    // are read from it (only when the document has any, which it then has too).
    if (!scan.layers.empty()) {
        Scan written;
        written.layers = LayerScan(true);
        if (readStructure(cleaned.bytes, written).isEmpty() && drawnElements(written) >= 0)
            cleaned.filters.layers = written.layers.finish(written.times);
    }
    return {};
}

} // namespace tessik::decoding::svg
