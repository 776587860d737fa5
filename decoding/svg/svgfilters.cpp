// SPDX-License-Identifier: MIT
#include "svgfilters.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace tessik::decoding::svg {

namespace {

// Nanoseconds per pixel of the page, measured on librsvg 2.54.
constexpr double filterLayerCost = 12; // the filter's own layers, composited onto the page
constexpr double cheapPrimitiveCost = 10; // feOffset, feFlood, feTile
constexpr double primitiveCost = 40; // feMerge, feComposite, feBlend, feColorMatrix, feImage, ...
constexpr double blurCost = 70; // box blurs whatever the deviation
constexpr double lightingCost = 90;
constexpr double displacementCost = 90;
constexpr double turbulenceCost = 60;
constexpr double turbulenceOctaveCost = 70;
constexpr double kernelCellCost = 8; // feMorphology and feConvolveMatrix, per cell of the kernel
// librsvg's morphology kernel reaches at most this many pixels of the page each way.
constexpr double maxMorphologyReach = 10;
// Each band draws every filter again, and a page with layers is drawn in two (svgbands.cpp).
constexpr int bandsWithLayers = 2;

// Up to two numbers ("3", "2 5", "2,5"); the second is the first when missing. False when the
// first is not a number.
bool readPair(QStringView text, double &first, double &second)
{
    QString spaced = text.toString();
    spaced.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList parts = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    first = parts.isEmpty() ? 0 : parts[0].toDouble(&ok);
    if (!ok || !std::isfinite(first))
        return false;
    bool okSecond = false;
    second = parts.size() > 1 ? parts[1].toDouble(&okSecond) : first;
    if (!okSecond || !std::isfinite(second))
        second = first;
    return true;
}

// The ids every url(#id) in `text` names.
void forEachUrlId(QStringView text, const auto &visit)
{
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        qsizetype i = at + 4;
        while (i < text.size() && (text[i].isSpace() || text[i] == u'"' || text[i] == u'\''))
            ++i;
        if (i >= text.size() || text[i] != u'#')
            continue;
        const qsizetype begin = ++i;
        while (i < text.size() && text[i] != u')' && text[i] != u'"' && text[i] != u'\'' && !text[i].isSpace())
            ++i;
        if (i > begin)
            visit(text.mid(begin, i - begin).toString());
    }
}

// A filter declaration in style text: its value is the first group.
const QRegularExpression &filterDeclaration()
{
    static const QRegularExpression pattern(QStringLiteral("(?<![-\\w])filter\\s*:\\s*([^;}!]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// How many CSS filter functions (blur(), drop-shadow(), ...: each drawn on a page-sized layer
// by librsvg) a filter property's value holds.
qint64 filterFunctions(QStringView value)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![-\\w])(blur|drop-shadow|brightness|contrast|grayscale|hue-rotate|invert|opacity|saturate|"
                       "sepia)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    qint64 count = 0;
    for (auto it = pattern.globalMatch(value); it.hasNext(); it.next())
        ++count;
    return count;
}

// The filter functions of every filter declaration in style text.
qint64 filterFunctionsInStyle(QStringView css)
{
    qint64 count = 0;
    for (auto it = filterDeclaration().globalMatch(css); it.hasNext();)
        count += filterFunctions(it.next().capturedView(1));
    return count;
}

// Style text with every filter declaration that uses filter functions set to none.
QString withoutFilterFunctions(const QString &css)
{
    QString out;
    qsizetype copied = 0;
    for (auto it = filterDeclaration().globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (filterFunctions(match.capturedView(1)) == 0)
            continue;
        out += QStringView(css).mid(copied, match.capturedStart(1) - copied);
        out += QLatin1String("none");
        copied = match.capturedEnd(1);
    }
    if (copied == 0)
        return css;
    out += QStringView(css).mid(copied);
    return out;
}

// The cost of one primitive that does not depend on the scale; morphology's radii go to `filter`.
double primitiveCostOf(QStringView name, const QXmlStreamAttributes &attributes, FilterCost &filter)
{
    if (name == u"feGaussianBlur")
        return blurCost;
    if (name == u"feOffset" || name == u"feFlood" || name == u"feTile")
        return cheapPrimitiveCost;
    if (name == u"feDiffuseLighting" || name == u"feSpecularLighting")
        return lightingCost;
    if (name == u"feDisplacementMap")
        return displacementCost;
    if (name == u"feTurbulence") {
        bool ok = false;
        const double octaves = clampedOctaves(attributes.value(QLatin1String("numOctaves"))).toDouble(&ok);
        return turbulenceCost + turbulenceOctaveCost * (ok ? std::clamp<double>(octaves, 0, maxTurbulenceOctaves) : 1);
    }
    if (name == u"feMorphology") {
        double rx = 0;
        double ry = 0;
        if (readPair(attributes.value(QLatin1String("radius")), rx, ry))
            filter.morphologyRadii.emplace_back(rx, ry);
        return cheapPrimitiveCost;
    }
    if (name == u"feConvolveMatrix") {
        if (convolutionTooLarge(attributes.value(QLatin1String("order"))))
            filter.undrawable = true;
        double x = 3;
        double y = 3;
        if (!readPair(attributes.value(QLatin1String("order")), x, y))
            x = y = 3;
        x = std::clamp<double>(std::floor(x), 1, 1e6);
        y = std::clamp<double>(std::floor(y), 1, 1e6);
        return primitiveCost + kernelCellCost * x * y;
    }
    return primitiveCost;
}

} // namespace

bool convolutionTooLarge(QStringView order)
{
    double x = 3;
    double y = 3;
    if (!readPair(order, x, y))
        return false; // librsvg refuses what is not a number
    return std::floor(x) * std::floor(y) > maxConvolveCells;
}

QString clampedOctaves(QStringView value)
{
    bool ok = false;
    const double octaves = value.trimmed().toDouble(&ok);
    if (ok && octaves > maxTurbulenceOctaves)
        return QString::number(maxTurbulenceOctaves);
    return value.toString();
}

void FilterScan::start(QStringView name, const QXmlStreamAttributes &attributes, int index)
{
    ++m_depth;
    if (m_filterDepth >= 0) {
        // The filter's primitives are its children; what they hold (lights, transfer
        // functions, merge nodes) is part of their cost.
        if (m_depth == m_filterDepth + 1 && name.startsWith(u"fe")) {
            FilterCost &filter = m_filters[size_t(m_open)];
            filter.nanosecondsPerPixel += primitiveCostOf(name, attributes, filter);
            if (attributes.hasAttribute(QLatin1String("result")))
                ++filter.layers;
        }
        return;
    }
    if (name == u"filter") {
        m_filterDepth = m_depth;
        const QString id = attributes.value(QLatin1String("id")).toString();
        if (const auto same = m_byId.constFind(id); !id.isEmpty() && same != m_byId.constEnd()) {
            m_open = *same;
            m_filters[size_t(m_open)].nanosecondsPerPixel += filterLayerCost;
            return;
        }
        FilterCost filter;
        filter.id = id;
        filter.nanosecondsPerPixel = filterLayerCost;
        filter.layers = 3; // the page, the source and the last result
        m_open = int(m_filters.size());
        if (!id.isEmpty())
            m_byId.insert(id, m_open);
        m_filters.push_back(std::move(filter));
        return;
    }
    for (const char *property : { "filter", "style" }) {
        const QStringView value = attributes.value(QLatin1String(property));
        if (!value.isEmpty())
            forEachUrlId(value, [&](const QString &id) { m_references.push_back({ index, id }); });
    }
    const qint64 functions = filterFunctions(attributes.value(QLatin1String("filter")))
        + filterFunctionsInStyle(attributes.value(QLatin1String("style")));
    if (functions > 0)
        m_functionUses.push_back({ index, functions });
}

void FilterScan::end()
{
    if (m_depth == m_filterDepth)
        m_filterDepth = -1;
    --m_depth;
}

void FilterScan::sheet(QStringView css)
{
    forEachUrlId(css, [&](const QString &id) { m_sheetReferences.insert(id); });
    m_sheetFunctions += filterFunctionsInStyle(css);
}

QString filterFunctionsKey()
{
    return QStringLiteral(" filter functions");
}

FilterCosts FilterScan::finish(const std::vector<qint64> &times, qint64 drawn) const
{
    FilterCosts costs;
    std::vector<qint64> applications(m_filters.size(), 0);
    for (const Reference &reference : m_references) {
        const auto filter = m_byId.constFind(reference.id);
        if (filter != m_byId.constEnd() && size_t(reference.element) < times.size())
            applications[size_t(*filter)] += std::max<qint64>(times[size_t(reference.element)], 1);
    }
    // A style sheet's rule may apply a filter to any element: as many times as elements are
    // drawn, at most.
    for (const QString &id : m_sheetReferences) {
        if (const auto filter = m_byId.constFind(id); filter != m_byId.constEnd())
            applications[size_t(*filter)] += std::max<qint64>(drawn, 1);
    }
    // Filter functions, each costing about a blur on its own layer, are left out all together.
    FilterCost functions;
    functions.id = filterFunctionsKey();
    functions.nanosecondsPerPixel = filterLayerCost + blurCost;
    functions.applications = m_sheetFunctions * std::max<qint64>(drawn, 1);
    for (const auto &[element, count] : m_functionUses) {
        if (size_t(element) < times.size())
            functions.applications += count * std::max<qint64>(times[size_t(element)], 1);
    }
    if (functions.applications > 0)
        costs.filters.push_back(functions);
    for (size_t i = 0; i < m_filters.size(); ++i) {
        if (applications[i] == 0 || m_filters[i].id.isEmpty())
            continue;
        costs.filters.push_back(m_filters[i]);
        costs.filters.back().applications = applications[i];
    }
    return costs;
}

QSet<QString> FilterCosts::tooCostly(QSize size, std::chrono::nanoseconds budget,
                                     std::chrono::nanoseconds *keptPerBand) const
{
    QSet<QString> out;
    if (keptPerBand != nullptr)
        *keptPerBand = {};
    if ((filters.empty() && layers.empty()) || size.isEmpty())
        return out;
    const double pixels = double(size.width()) * size.height();
    const double scale = userSize.width() > 0 && userSize.height() > 0
        ? std::max(size.width() / userSize.width(), size.height() / userSize.height())
        : 1;
    struct Foreseen
    {
        const FilterCost *filter; // else a layer
        const LayerCost *layer;
        double nanoseconds;
        int depth;
    };
    std::vector<Foreseen> foreseen;
    double total = 0;
    for (const FilterCost &filter : filters) {
        if (filter.undrawable || pixels * 4 * filter.layers > double(maxSvgFilterBytes)) {
            out.insert(filter.id);
            continue;
        }
        double perPixel = filter.nanosecondsPerPixel;
        for (const QSizeF &radius : filter.morphologyRadii) {
            // A radius of zero or less draws nothing and costs nothing more.
            if (radius.width() <= 0 || radius.height() <= 0)
                continue;
            const double rx = std::min(std::ceil(radius.width() * scale), maxMorphologyReach);
            const double ry = std::min(std::ceil(radius.height() * scale), maxMorphologyReach);
            perPixel += kernelCellCost * (2 * rx + 1) * (2 * ry + 1);
        }
        const double nanoseconds = perPixel * pixels * double(filter.applications) * bandsWithLayers;
        foreseen.push_back({ &filter, nullptr, nanoseconds, 0 });
        total += nanoseconds;
    }
    for (const LayerCost &layer : layers) {
        const double nanoseconds = layer.nanosecondsPerPixel * pixels * double(layer.applications) * bandsWithLayers;
        foreseen.push_back({ nullptr, &layer, nanoseconds, layer.depth });
        total += nanoseconds;
    }
    // The most costly first; of those that cost the same, the deepest (a nested layer's
    // content is drawn on every layer around it as well).
    std::stable_sort(foreseen.begin(), foreseen.end(), [](const Foreseen &a, const Foreseen &b) {
        return a.nanoseconds != b.nanoseconds ? a.nanoseconds > b.nanoseconds : a.depth > b.depth;
    });
    // A fifth is kept for the rest of the drawing.
    const double allowed = 0.8 * double(budget.count());
    for (const Foreseen &f : foreseen) {
        if (total <= allowed)
            break;
        out.insert(f.filter != nullptr ? f.filter->id : layerKey(f.layer->element));
        total -= f.nanoseconds;
    }
    if (keptPerBand != nullptr)
        *keptPerBand = std::chrono::nanoseconds(qint64(std::max(0.0, total) / bandsWithLayers));
    return out;
}

namespace {

// `text` with every url(...) naming one of `ids` written as none.
QString withoutUrls(QStringView text, const QSet<QString> &ids)
{
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(QLatin1String("url("), at + 4, Qt::CaseInsensitive)) {
        const qsizetype close = text.indexOf(u')', at);
        if (close < 0)
            break;
        QStringView inside = text.mid(at + 4, close - at - 4).trimmed();
        if (inside.size() >= 2 && (inside.front() == u'"' || inside.front() == u'\'')
            && inside.back() == inside.front())
            inside = inside.mid(1, inside.size() - 2).trimmed();
        if (!inside.startsWith(u'#') || !ids.contains(inside.mid(1).toString()))
            continue;
        out += text.mid(copied, at - copied);
        out += QLatin1String("none");
        copied = close + 1;
    }
    if (copied == 0)
        return text.toString();
    out += text.mid(copied);
    return out;
}

} // namespace

QByteArray withoutFilters(const QByteArray &document, const QSet<QString> &ids)
{
    QByteArray out;
    QXmlStreamReader xml(document);
    QXmlStreamWriter writer(&out);
    int skipping = 0;
    int style = 0;
    const bool functions = ids.contains(filterFunctionsKey());
    const QSet<int> layers = layerElements(ids);
    int element = -1; // the index of the element read, in document order
    QString sheet;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            const bool layerLeftOut = layers.contains(++element);
            bool styled = false; // its style attribute was written
            if (skipping > 0
                || (xml.name() == u"filter" && ids.contains(xml.attributes().value(QLatin1String("id")).toString()))) {
                ++skipping;
                break;
            }
            style += xml.name() == u"style" ? 1 : 0;
            writer.writeStartElement(xml.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : xml.namespaceDeclarations()) {
                writer.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                            : QLatin1String("xmlns:") + ns.prefix().toString(),
                                      ns.namespaceUri().toString());
            }
            // A reference to a filter that is not there still costs librsvg a layer: it becomes
            // none.
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                const QStringView name = attribute.qualifiedName();
                if (layerLeftOut && isLayerAttribute(name))
                    continue;
                QString value = name == u"filter" || name == u"style" ? withoutUrls(attribute.value(), ids)
                                                                      : attribute.value().toString();
                if (functions && name == u"filter" && filterFunctions(value) > 0)
                    value = QStringLiteral("none");
                else if (functions && name == u"style")
                    value = withoutFilterFunctions(value);
                if (layerLeftOut && name == u"style") {
                    value = withoutLayerDeclarations(value);
                    value += (value.trimmed().isEmpty() || value.trimmed().endsWith(u';') ? QString()
                                                                                          : QStringLiteral(";"))
                        + neutralLayerDeclarations();
                    styled = true;
                }
                // A filter attribute of none is left out: a page whose words name no filter
                // is drawn in bands foreseen by their rows (svgbands.cpp).
                if (name == u"filter" && value.trimmed() == u"none" && attribute.value().trimmed() != u"none")
                    continue;
                writer.writeAttribute(name.toString(), value);
            }
            // A style sheet's rule may make its layer too.
            if (layerLeftOut && !styled)
                writer.writeAttribute(QStringLiteral("style"), neutralLayerDeclarations());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (skipping > 0) {
                --skipping;
                break;
            }
            if (xml.name() == u"style" && --style == 0 && !sheet.isEmpty()) {
                QString clean = withoutUrls(sheet, ids);
                if (functions)
                    clean = withoutFilterFunctions(clean);
                writer.writeCDATA(clean.replace(QLatin1String("]]>"), QLatin1String("]] >")));
                sheet.clear();
            }
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (skipping > 0)
                break;
            if (style > 0)
                sheet += xml.text();
            else if (xml.isCDATA())
                writer.writeCDATA(xml.text().toString());
            else
                writer.writeCharacters(xml.text().toString());
            break;
        default:
            break;
        }
    }
    return out;
}

QString filtersLeftOutPhrase(qint64 count)
{
    return count == 1 ? QStringLiteral("1 filter too costly to draw was left out (it is drawn unfiltered)")
                      : QStringLiteral("%1 filters too costly to draw were left out (what they apply to is drawn "
                                       "unfiltered)")
                            .arg(count);
}

} // namespace tessik::decoding::svg
