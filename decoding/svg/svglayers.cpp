// SPDX-License-Identifier: MIT
#include "svglayers.h"

#include "svgfilters.h"

#include <QRegularExpression>

#include <algorithm>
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

double layerCostOf(const QXmlStreamAttributes &attributes)
{
    // The style attribute's declarations beat the presentation attributes.
    bool layer[int(Property::None)] = {};
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (const Property property = propertyOf(attribute.qualifiedName()); property != Property::None)
            layer[int(property)] = makesLayer(property, attribute.value());
    }
    const QStringView style = attributes.value(QLatin1String("style"));
    if (!style.isEmpty()) {
        for (auto it = layerDeclaration().globalMatch(style); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const Property property = propertyOf(match.capturedView(1));
            layer[int(property)] = makesLayer(property, match.capturedView(2));
        }
    }
    double cost = 0;
    for (int i = 0; i < int(Property::None); ++i)
        cost = layer[i] ? std::max(cost, layerCosts[i]) : cost;
    return cost;
}

void LayerScan::start(QStringView, const QXmlStreamAttributes &attributes, int index)
{
    const double cost = layerCostOf(attributes);
    m_open.push_back(cost > 0);
    if (cost <= 0)
        return;
    m_layers.push_back({ index, m_depth, cost, 0 });
    ++m_depth;
}

void LayerScan::end()
{
    if (m_open.empty())
        return;
    m_depth -= m_open.back() ? 1 : 0;
    m_open.pop_back();
}

std::vector<LayerCost> LayerScan::finish(const std::vector<qint64> &times) const
{
    std::vector<LayerCost> out;
    for (const LayerCost &layer : m_layers) {
        const qint64 drawn = size_t(layer.element) < times.size() ? times[size_t(layer.element)] : 0;
        if (drawn <= 0)
            continue;
        out.push_back(layer);
        out.back().applications = drawn;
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
