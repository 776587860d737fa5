// SPDX-License-Identifier: MIT
#include "svglayers.h"

#include "svgfilters.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace tessik::decoding::svg {

namespace {

// Nanoseconds per pixel of the page for each layer, measured on librsvg 2.54 with 20 to 250
// nested groups on a busy machine (a 1,024 x 1,024 page to 4,096 x 4,096), by what makes the
// layer; an element with several draws one layer, at the cost of the costliest. A clip path in
// user space clips without a layer, one in the bounding box's units draws one: both are
// counted as the second.
constexpr double opacityCost = 7;
// A mask's own layer besides, drawn and turned into alpha; 12 at 1,024 x 1,024, 20 at 4,096 x
// 4,096 (layers that no cache holds), where a page of 250 nested masks kept three and still
// stopped after its first band.
constexpr double maskCost = 20;
constexpr double clipPathCost = 3;
constexpr double blendCost = 14; // read back from the layer below and blended
constexpr double isolationCost = 5;

enum class Property { Opacity, Mask, ClipPath, BlendMode, Isolation, None };

const char *const propertyNames[] = { "opacity", "mask", "clip-path", "mix-blend-mode", "isolation" };
const char *const neutralValues[] = { "1", "none", "none", "normal", "auto" };
const double layerCosts[] = { opacityCost, maskCost, clipPathCost, blendCost, isolationCost };

Property propertyOf(QStringView name)
{
    for (int i = 0; i < int(Property::None); ++i) {
        if (name.compare(QLatin1String(propertyNames[i]), Qt::CaseInsensitive) == 0)
            return Property(i);
    }
    return Property::None;
}

// A declaration of one of the properties above in style text: its name is the first group, its
// value the second.
const QRegularExpression &layerDeclaration()
{
    static const QRegularExpression pattern(
        QStringLiteral("(?<![-\\w])(opacity|mask|clip-path|mix-blend-mode|isolation)\\s*:\\s*([^;}!]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Whether `value` of `property` makes a layer.
bool makesLayer(Property property, QStringView value)
{
    value = value.trimmed();
    switch (property) {
    case Property::Opacity: {
        bool ok = false;
        double opacity = 1;
        if (value.endsWith(u'%'))
            opacity = value.chopped(1).toDouble(&ok) / 100;
        else
            opacity = value.toDouble(&ok);
        return ok && std::isfinite(opacity) && opacity < 1;
    }
    case Property::Mask:
    case Property::ClipPath:
        return value.contains(QLatin1String("url("), Qt::CaseInsensitive);
    case Property::BlendMode:
        return !value.isEmpty()
            && !(value.compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0
                 || value.compare(QLatin1String("initial"), Qt::CaseInsensitive) == 0
                 || value.compare(QLatin1String("unset"), Qt::CaseInsensitive) == 0);
    case Property::Isolation:
        return value.compare(QLatin1String("isolate"), Qt::CaseInsensitive) == 0;
    case Property::None:
        break;
    }
    return false;
}

} // namespace

namespace {

// What the properties of one element, or one rule of a style sheet, say: per property, whether
// it makes a layer, or -1 where it is not set.
using Flags = std::array<signed char, size_t(Property::None)>;

constexpr Flags unset()
{
    return { -1, -1, -1, -1, -1 };
}

void readDeclarations(QStringView css, Flags &flags)
{
    for (auto it = layerDeclaration().globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const Property property = propertyOf(match.capturedView(1));
        flags[size_t(property)] = makesLayer(property, match.capturedView(2)) ? 1 : 0;
    }
}

// Presentation attributes first, then what the style attribute sets (which beats them).
void readElement(const QXmlStreamAttributes &attributes, Flags &presentation, Flags &style)
{
    presentation = unset();
    style = unset();
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (const Property property = propertyOf(attribute.qualifiedName()); property != Property::None)
            presentation[size_t(property)] = makesLayer(property, attribute.value()) ? 1 : 0;
    }
    if (const QStringView text = attributes.value(QLatin1String("style")); !text.isEmpty())
        readDeclarations(text, style);
}

double costOf(const Flags &flags)
{
    double cost = 0;
    for (size_t i = 0; i < flags.size(); ++i)
        cost = flags[i] > 0 ? std::max(cost, layerCosts[i]) : cost;
    return cost;
}

void overlay(Flags &under, const Flags &over)
{
    for (size_t i = 0; i < under.size(); ++i)
        under[i] = over[i] >= 0 ? over[i] : under[i];
}

// The rules of a sheet that set a layer's properties beyond this many are taken to apply to
// every element (matching each against each element would cost too much).
constexpr int maxSheetRules = 256;

} // namespace

bool LayerScan::Selector::matches(const Scanned &element) const
{
    if (!name.isEmpty() && name != element.name)
        return false;
    if (!id.isEmpty() && id != element.id)
        return false;
    for (const QString &c : classes) {
        if (!element.classes.contains(c))
            return false;
    }
    return true;
}

void LayerScan::start(QStringView name, const QXmlStreamAttributes &attributes, int index)
{
    if (!m_keep) {
        Flags presentation;
        Flags style;
        readElement(attributes, presentation, style);
        overlay(presentation, style);
        m_any = m_any || costOf(presentation) > 0;
        return;
    }
    Scanned element;
    element.index = index;
    element.parent = m_open.empty() ? -1 : m_open.back();
    element.name = name.toString();
    element.id = attributes.value(QLatin1String("id")).toString();
    element.classes = attributes.value(QLatin1String("class")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Flags presentation;
    Flags style;
    readElement(attributes, presentation, style);
    element.presentation = presentation;
    element.style = style;
    Flags both = presentation;
    overlay(both, style);
    m_any = m_any || costOf(both) > 0;
    m_open.push_back(int(m_elements.size()));
    m_elements.push_back(std::move(element));
}

void LayerScan::end()
{
    if (!m_open.empty())
        m_open.pop_back();
}

void LayerScan::sheet(QStringView css)
{
    QString text = css.toString();
    static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    text.remove(comments);
    for (const QString &chunk : text.split(QLatin1Char('}'))) {
        // "selectors { declarations", or "@media ... { selectors { declarations".
        const QStringList parts = chunk.split(QLatin1Char('{'));
        if (parts.size() < 2)
            continue;
        Rule rule;
        rule.flags = unset();
        readDeclarations(parts.back(), rule.flags);
        if (std::all_of(rule.flags.begin(), rule.flags.end(), [](signed char f) { return f < 0; }))
            continue;
        m_any = true;
        if (!m_keep)
            return;
        if (m_rules.size() >= size_t(maxSheetRules)) {
            rule.selectors.push_back({});
            m_rules.push_back(std::move(rule));
            continue;
        }
        static const QRegularExpression combinators(QStringLiteral("[\\s>+~]+"));
        static const QRegularExpression simple(QStringLiteral("([.#]?)([-\\w]+)"));
        for (const QString &selector : parts[parts.size() - 2].split(QLatin1Char(','))) {
            // The last compound of the selector, and of it the element's name, classes and id;
            // what else it asks (attributes, pseudo-classes, the elements around) is not looked
            // at, so that it matches at least what the renderer's would.
            const QStringList compounds = selector.trimmed().split(combinators, Qt::SkipEmptyParts);
            Selector one;
            if (!compounds.isEmpty()) {
                QString compound = compounds.back();
                qsizetype cut = compound.size();
                for (const QChar stop : { QChar(u'['), QChar(u':') }) {
                    if (const qsizetype at = compound.indexOf(stop); at >= 0)
                        cut = std::min(cut, at);
                }
                compound.truncate(cut);
                for (auto it = simple.globalMatch(compound); it.hasNext();) {
                    const QRegularExpressionMatch match = it.next();
                    if (match.capturedView(1) == u".")
                        one.classes << match.captured(2);
                    else if (match.capturedView(1) == u"#")
                        one.id = match.captured(2);
                    else if (match.capturedStart(0) == 0)
                        one.name = match.captured(2);
                }
            }
            rule.selectors.push_back(std::move(one));
        }
        m_rules.push_back(std::move(rule));
    }
}

std::vector<LayerCost> LayerScan::finish(const std::vector<qint64> &times) const
{
    std::vector<LayerCost> out;
    if (!m_any)
        return out;
    std::vector<int> depth(m_elements.size(), 0);
    std::vector<char> layered(m_elements.size(), 0);
    for (size_t e = 0; e < m_elements.size(); ++e) {
        const Scanned &element = m_elements[e];
        // Presentation attributes, then the sheet's rules, then the style attribute.
        Flags flags = element.presentation;
        for (const Rule &rule : m_rules) {
            if (std::any_of(rule.selectors.begin(), rule.selectors.end(),
                            [&](const Selector &selector) { return selector.matches(element); }))
                overlay(flags, rule.flags);
        }
        overlay(flags, element.style);
        if (element.parent >= 0)
            depth[e] = depth[size_t(element.parent)] + layered[size_t(element.parent)];
        const double cost = costOf(flags);
        layered[e] = cost > 0;
        const qint64 drawn = size_t(element.index) < times.size() ? times[size_t(element.index)] : 0;
        if (cost > 0 && drawn > 0)
            out.push_back({ element.index, depth[e], cost, drawn });
    }
    return out;
}

QString layerKey(int element)
{
    return QStringLiteral(" layer %1").arg(element);
}

QSet<int> layerElements(const QSet<QString> &keys)
{
    QSet<int> out;
    const QLatin1String prefix(" layer ");
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const int element = QStringView(key).mid(prefix.size()).toInt(&ok);
        if (ok)
            out.insert(element);
    }
    return out;
}

bool isLayerAttribute(QStringView name)
{
    return propertyOf(name) != Property::None;
}

QString neutralLayerDeclarations()
{
    QString out;
    for (int i = 0; i < int(Property::None); ++i)
        out += QLatin1String(propertyNames[i]) + QLatin1Char(':') + QLatin1String(neutralValues[i])
            + QLatin1String(" !important;");
    return out;
}

QString withoutLayerDeclarations(const QString &style)
{
    QString out;
    qsizetype copied = 0;
    for (auto it = layerDeclaration().globalMatch(style); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const Property property = propertyOf(match.capturedView(1));
        out += QStringView(style).mid(copied, match.capturedStart(2) - copied);
        out += QLatin1String(neutralValues[int(property)]);
        copied = match.capturedEnd(2);
    }
    if (copied == 0)
        return style;
    out += QStringView(style).mid(copied);
    return out;
}

QStringList costlyPhrases(const QSet<QString> &keys)
{
    const qint64 layers = layerElements(keys).size();
    const qint64 filters = keys.size() - layers;
    QStringList out;
    if (filters > 0)
        out << filtersLeftOutPhrase(filters);
    if (layers == 1)
        out << QStringLiteral("1 layer too costly to draw was left out (its group is drawn without its opacity, "
                              "mask, clip path or blend)");
    else if (layers > 1)
        out << QStringLiteral("%1 layers too costly to draw were left out (their groups are drawn without their "
                              "opacity, mask, clip path or blend)")
                   .arg(layers);
    return out;
}

} // namespace tessik::decoding::svg
