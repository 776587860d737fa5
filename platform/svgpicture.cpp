// SPDX-License-Identifier: MIT
#include "svgpicture.h"

#include "aliasedpainting.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessik::platform {

namespace {

bool isGzip(QByteArrayView bytes)
{
    return bytes.startsWith("\x1F\x8B");
}

// Unpacks an SVGZ file, refusing more than maxSvgDocumentBytes.
QString gunzip(QByteArrayView packed, QByteArray &out)
{
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return QStringLiteral("there is not enough memory to unpack the SVGZ data");
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = uInt(packed.size());
    QString problem;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const qsizetype done = out.size();
        const qsizetype room = qsizetype(1) << 20;
        out.resize(done + room);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(done + room - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            problem = QStringLiteral("the file is truncated (the SVGZ data ends early)");
            break;
        }
        if (status != Z_OK && status != Z_STREAM_END) {
            problem = QStringLiteral("the SVGZ data is damaged (zlib: %1)")
                          .arg(QString::fromLatin1(stream.msg != nullptr ? stream.msg : "unknown error"));
            break;
        }
        if (out.size() > maxSvgDocumentBytes) {
            problem = QStringLiteral("the SVGZ data unpacks to more than %1 MB, more than Tessik reads")
                          .arg(maxSvgDocumentBytes >> 20);
            break;
        }
    }
    inflateEnd(&stream);
    return problem;
}

// A length at 96 dpi; `percent` is set for a percentage (which gives no size).
bool parseLength(QStringView text, double &pixels, bool &percent)
{
    text = text.trimmed();
    qsizetype numberEnd = 0;
    while (numberEnd < text.size()
           && (text[numberEnd].isDigit() || text[numberEnd] == u'.' || text[numberEnd] == u'-'
               || text[numberEnd] == u'+' || text[numberEnd] == u'e' || text[numberEnd] == u'E')) {
        // An exponent's 'e' is part of the number only when a digit or sign follows ("em" is a unit).
        if ((text[numberEnd] == u'e' || text[numberEnd] == u'E')
            && (numberEnd + 1 >= text.size() || text[numberEnd + 1].isLetter()))
            break;
        ++numberEnd;
    }
    bool ok = false;
    const double value = text.left(numberEnd).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    const QStringView unit = text.mid(numberEnd).trimmed();
    percent = unit == u"%";
    double scale = 1;
    if (unit.isEmpty() || unit == u"px" || percent)
        scale = 1;
    else if (unit == u"in")
        scale = 96;
    else if (unit == u"cm")
        scale = 96 / 2.54;
    else if (unit == u"mm")
        scale = 96 / 25.4;
    else if (unit == u"pt")
        scale = 96.0 / 72;
    else if (unit == u"pc")
        scale = 16;
    else if (unit == u"em")
        scale = 16;
    else if (unit == u"ex")
        scale = 8;
    else
        return false;
    pixels = value * scale;
    return true;
}

// The root element's size attributes.
struct RootSize
{
    double width = 0; // 0: not given (or a percentage)
    double height = 0;
    double viewWidth = 0; // 0: no viewBox
    double viewHeight = 0;
};

void readRootSize(const QXmlStreamAttributes &attributes, RootSize &size)
{
    double pixels = 0;
    bool percent = false;
    if (parseLength(attributes.value(QLatin1String("width")), pixels, percent) && !percent && pixels > 0)
        size.width = pixels;
    if (parseLength(attributes.value(QLatin1String("height")), pixels, percent) && !percent && pixels > 0)
        size.height = pixels;
    QString box = attributes.value(QLatin1String("viewBox")).toString();
    box.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList parts = box.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() == 4) {
        bool okWidth = false;
        bool okHeight = false;
        const double w = parts[2].toDouble(&okWidth);
        const double h = parts[3].toDouble(&okHeight);
        if (okWidth && okHeight && w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
            size.viewWidth = w;
            size.viewHeight = h;
        }
    }
}

QSize naturalSizeOf(const RootSize &root, QSize qtDefault)
{
    double w = root.width;
    double h = root.height;
    const bool hasView = root.viewWidth > 0;
    if (w <= 0 && h <= 0 && hasView) {
        w = root.viewWidth;
        h = root.viewHeight;
    } else if (w <= 0 && hasView) {
        w = h * root.viewWidth / root.viewHeight;
    } else if (h <= 0 && hasView) {
        h = w * root.viewHeight / root.viewWidth;
    }
    if (w <= 0)
        w = qtDefault.width() > 0 ? qtDefault.width() : 256;
    if (h <= 0)
        h = qtDefault.height() > 0 ? qtDefault.height() : 256;
    return boundedNaturalSize(w, h);
}

// One element, for counting what drawing it costs.
struct Element
{
    std::vector<int> children;
    QString uses; // for <use>: the id it repeats
};

// How many elements drawing the document visits, each <use> counting what it repeats; -1 when
// a <use> leads back to itself. Iterative: chains of uses may be as long as the document.
qint64 drawnElements(const std::vector<Element> &elements, const QHash<QString, int> &ids)
{
    std::vector<qint64> cost(elements.size(), 0);
    std::vector<char> state(elements.size(), 0); // 0 new, 1 open, 2 done
    const auto dependencies = [&](int e) {
        std::vector<int> deps = elements[size_t(e)].children;
        if (!elements[size_t(e)].uses.isEmpty()) {
            const auto target = ids.constFind(elements[size_t(e)].uses);
            if (target != ids.constEnd())
                deps.push_back(*target);
        }
        return deps;
    };
    std::vector<std::pair<int, bool>> stack { { 0, false } };
    while (!stack.empty()) {
        const auto [e, finishing] = stack.back();
        stack.pop_back();
        if (finishing) {
            qint64 total = 1;
            for (const int d : dependencies(e))
                total = std::min(total + cost[size_t(d)], maxSvgDrawnElements + 1);
            cost[size_t(e)] = total;
            state[size_t(e)] = 2;
            continue;
        }
        if (state[size_t(e)] == 2)
            continue;
        if (state[size_t(e)] == 1)
            return -1;
        state[size_t(e)] = 1;
        stack.push_back({ e, true });
        for (const int d : dependencies(e)) {
            if (state[size_t(d)] == 1)
                return -1;
            if (state[size_t(d)] == 0)
                stack.push_back({ d, false });
        }
    }
    return cost[0];
}

bool isLocalReference(QStringView value)
{
    const QStringView v = value.trimmed();
    return v.startsWith(u'#') || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Copies the document element by element into `cleaned`, as described in the header.
QString clean(const QByteArray &document, QByteArray &cleaned, RootSize &root)
{
    QXmlStreamReader xml(document);
    QXmlStreamWriter out(&cleaned);
    std::vector<Element> elements;
    std::vector<int> open;
    QHash<QString, int> ids;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            out.writeStartDocument();
            break;
        case QXmlStreamReader::EndDocument:
            out.writeEndDocument();
            break;
        case QXmlStreamReader::StartElement: {
            if (elements.empty() && xml.name() != u"svg") {
                return QStringLiteral("it is an XML document whose first element is <%1>, not an SVG picture")
                    .arg(xml.qualifiedName().toString().left(40));
            }
            if (open.size() >= size_t(maxSvgDepth))
                return QStringLiteral("the SVG document nests its elements more than %1 deep, more than Tessik reads")
                    .arg(maxSvgDepth);
            const int index = int(elements.size());
            elements.emplace_back();
            if (!open.empty())
                elements[size_t(open.back())].children.push_back(index);
            open.push_back(index);
            if (index == 0)
                readRootSize(xml.attributes(), root);
            out.writeStartElement(xml.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &ns : xml.namespaceDeclarations()) {
                out.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                         : QLatin1String("xmlns:") + ns.prefix().toString(),
                                   ns.namespaceUri().toString());
            }
            const bool use = xml.name() == u"use";
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                if (attribute.name() == u"href") {
                    if (!isLocalReference(attribute.value()))
                        continue; // never fetched nor read
                    if (use && attribute.value().trimmed().startsWith(u'#'))
                        elements[size_t(index)].uses = attribute.value().trimmed().mid(1).toString();
                }
                if (attribute.name() == u"id")
                    ids.insert(attribute.value().toString(), index);
                out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            out.writeEndElement();
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (xml.isCDATA())
                out.writeCDATA(xml.text().toString());
            else
                out.writeCharacters(xml.text().toString());
            break;
        default: // the document type, comments, processing instructions, unresolved entities
            break;
        }
    }
    if (xml.hasError()) {
        return QStringLiteral("the SVG document cannot be read (line %1: %2)")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    }
    if (elements.empty())
        return QStringLiteral("the SVG document has no elements");
    const qint64 drawn = drawnElements(elements, ids);
    if (drawn < 0)
        return QStringLiteral("the SVG document has a <use> element that repeats itself");
    if (drawn > maxSvgDrawnElements) {
        return QStringLiteral("the SVG document draws more than %1 elements (its <use> elements repeat each other), "
                              "more than Tessik draws")
            .arg(maxSvgDrawnElements);
    }
    return {};
}

} // namespace

bool looksLikeSvg(QByteArrayView bytes)
{
    if (isGzip(bytes))
        return true;
    QXmlStreamReader xml(bytes.first(std::min<qsizetype>(bytes.size(), 64 * 1024)).toByteArray());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == u"svg";
    }
    return false;
}

DrawReport SvgPicture::draw(QPainter &painter, QSize size, const DrawStop *stop) const
{
    Q_UNUSED(stop)
    QSvgRenderer renderer(m_document);
    AliasedPaintDevice device(painter, size);
    QPainter aliased(&device);
    renderer.render(&aliased, QRectF(0, 0, size.width(), size.height()));
    // Qt SVG draws a document it has read whole; what it leaves out it does not say.
    DrawReport report;
    report.played = 1;
    return report;
}

SvgReadResult readSvg(QByteArrayView bytes)
{
    const auto failure = [](const QString &reason) { return SvgReadResult { nullptr, reason }; };
    QByteArray document;
    if (isGzip(bytes)) {
        if (const QString problem = gunzip(bytes, document); !problem.isEmpty())
            return failure(problem);
        if (!looksLikeSvg(document) || isGzip(document))
            return failure(QStringLiteral("it is a gzip file that does not hold an SVG picture"));
    } else {
        if (bytes.size() > maxSvgDocumentBytes)
            return failure(QStringLiteral("the SVG document is larger than %1 MB, more than Tessik reads")
                               .arg(maxSvgDocumentBytes >> 20));
        document = bytes.toByteArray();
    }
    QByteArray cleaned;
    RootSize root;
    if (const QString problem = clean(document, cleaned, root); !problem.isEmpty())
        return failure(problem);
    const QSvgRenderer renderer(cleaned);
    if (!renderer.isValid())
        return failure(QStringLiteral("the SVG document cannot be drawn (Qt SVG cannot read it)"));
    const QSize natural = naturalSizeOf(root, renderer.defaultSize());
    return SvgReadResult { std::make_shared<SvgPicture>(std::move(cleaned), natural), QString() };
}

} // namespace tessik::platform
