// SPDX-License-Identifier: MIT
#include "svgpicture.h"

#include "svgbands.h"
#include "svgdocument.h"
#include "svgrenderer.h"

#include <QLocale>
#include <QPainter>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace tessik::decoding {

namespace {

// Turns the bytes of an SVG or SVGZ file into a picture that can be drawn repeatedly at different
// sizes. Reading unpacks gzip data, has the document cleaned, lets librsvg load the cleaned text,
// and derives a natural size from the root's attributes or, failing those, from the drawing's
// extent. The resulting picture keeps the cleaned document, the loaded handle and the filter costs
// together. Each drawing weighs those costs against the page's budget, then sends the document,
// whole or with costly parts removed, to the band drawing. Concurrent drawings share the one
// handle through a lock that they try but do not wait for.
bool isGzip(QByteArrayView bytes)
{
    return bytes.startsWith("\x1F\x8B");
}

// Unpacks an SVGZ file, every gzip member of it one after the other (as gzip does), refusing
// more than maxSvgDocumentBytes in all. What follows the last member, when it is not another
// member, is ignored, as gzip ignores it.
std::optional<Failure> gunzip(QByteArrayView packed, QByteArray &out)
{
    // Shared by the two zlib setup calls, inflateInit2 and inflateReset, whose failure is reported
    // as lack of memory.
    const auto noMemory
        = [] { return Failure::noMemory(QStringLiteral("there is not enough memory to unpack the SVGZ data")); };
    // Zeroed because zlib reads the allocator fields during initialisation; null there selects its
    // own allocator.
    z_stream stream {};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer and check the
    // trailer's checksum, where MAX_WBITS alone would expect a zlib header.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return noMemory();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = uInt(packed.size());
    std::optional<Failure> problem;
    int status = Z_OK;
    // Each pass grows the output by 1 MB and inflates into the new part. Failures leave by break,
    // not return, so that inflateEnd below releases zlib's state on every path.
    for (;;) {
        const qsizetype done = out.size();
        const qsizetype room = qsizetype(1) << 20;
        out.resize(done + room);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // Trims the buffer to what was really written, so the next pass appends directly after it
        // and the size check below counts only real output.
        out.resize(done + room - qsizetype(stream.avail_out));
        // Input used up with output space to spare means the member has not reached its end. When
        // input and output run out together, Z_OK is not yet proof of that: another pass gives
        // zlib room to finish, and Z_BUF_ERROR then tells that it could not.
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            problem = Failure::refused(QStringLiteral("the file is truncated (the SVGZ data ends early)"));
            break;
        }
        if (status != Z_OK && status != Z_STREAM_END) {
            problem
                = Failure::refused(QStringLiteral("the SVGZ data is damaged (zlib: %1)")
                                       .arg(QString::fromLatin1(stream.msg != nullptr ? stream.msg : "unknown error")));
            break;
        }
        // Checked after every chunk and over all members together, so a small file that expands
        // enormously is stopped at most 1 MB past the limit. It comes before the end-of-stream
        // test so that the last chunk counts too.
        if (out.size() > maxSvgDocumentBytes) {
            problem
                = Failure::refused(QStringLiteral("the SVGZ data unpacks to more than %1 MB, more than Tessik reads")
                                       .arg(maxSvgDocumentBytes >> 20));
            break;
        }
        if (status == Z_STREAM_END) {
            const QByteArrayView rest(reinterpret_cast<const char *>(stream.next_in), qsizetype(stream.avail_in));
            if (!isGzip(rest))
                break;
            // The reset keeps next_in and avail_in, so inflating resumes at the next member's
            // header, and its output follows that of the previous member.
            if (inflateReset(&stream) != Z_OK) {
                problem = noMemory();
                break;
            }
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

// Takes only positive sizes, leaving 0 where an attribute is missing, unreadable or a percentage.
// The view's two sides are set together or not at all, so naturalSizeOf can test the width alone
// and still divide by either.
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

// A side that is given is kept, and the view box supplies only what is missing. With a width of
// 200 and a view box of 100 by 50, the height becomes 200 * 50 / 100 = 100.
QSize naturalSizeOf(const RootSize &root, const svg::RsvgDocument &handle)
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
    // With no size at all (or one side and no viewBox): as far as the drawing reaches (which
    // librsvg finds by walking the whole document, so only then).
    const QSizeF drawnExtent = w <= 0 || h <= 0 ? handle.drawnExtent() : QSizeF();
    // Each side falls back on its own, so a lone height of 100 without a view box stays 100 while
    // the width comes from the extent. An extent of zero gives 256, which keeps both sides
    // positive.
    if (w <= 0)
        w = drawnExtent.width() > 0 ? drawnExtent.width() : 256;
    if (h <= 0)
        h = drawnExtent.height() > 0 ? drawnExtent.height() : 256;
    return boundedNaturalSize(w, h);
}

} // namespace

// A gzip file is accepted on its first two bytes without unpacking, so true is no promise that it
// holds an SVG. Otherwise the first start element decides, by its local name, so a prefixed svg
// root passes too. Cutting the input at 64 KB may end it mid-document; the reader then reports an
// error, which also ends the loop.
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

SvgPicture::SvgPicture(QByteArray document, QSize natural, QStringList leftOut,
                       std::unique_ptr<svg::RsvgDocument> handle, svg::FilterCosts filters)
    : m_document(std::move(document))
    , m_natural(natural)
    , m_leftOut(std::move(leftOut))
    , m_filters(std::move(filters))
    , m_handle(std::move(handle))
{
}

// Defined here because the header only forward-declares RsvgDocument, and destroying the
// unique_ptr needs the complete type.
SvgPicture::~SvgPicture() = default;

// Can run on several threads at once for one picture: the members are only read, except the
// handle, which is used under its lock. An empty size or a stop already requested returns a report
// holding just what reading left out.
DrawReport SvgPicture::draw(QPainter &painter, QSize size, const DrawStop *stop) const
{
    DrawReport report;
    report.leftOut = m_leftOut;
    if (size.isEmpty() || (stop != nullptr && stop->load()))
        return report;
    // Straight into the painter's picture when nothing the painter would do lies between (the
    // canvas is drawn so); otherwise onto a layer the painter then draws.
    QImage *image = painter.device() != nullptr && painter.device()->devType() == QInternal::Image
        ? static_cast<QImage *>(painter.device())
        : nullptr;
    // The image may be larger than the drawing: an 800 by 600 image can take a 400 by 300 page
    // directly, since the target carries the image's own stride and rows start at its top left
    // corner.
    const bool direct = image != nullptr
        && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied)
        && image->width() >= size.width() && image->height() >= size.height() && painter.deviceTransform().isIdentity()
        && !painter.hasClipping() && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    QImage layer;
    svg::BandTarget target;
    target.size = size;
    if (direct) {
        target.opaque = image->format() == QImage::Format_RGB32;
        target.pixels = image->bits();
        target.stride = image->bytesPerLine();
    } else {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull()) {
            report.outOfMemory = true;
            return report;
        }
        // A new QImage holds uninitialised pixels. Clearing them lets what lies beneath show
        // through wherever nothing is drawn.
        layer.fill(Qt::transparent);
        target.opaque = false;
        target.pixels = layer.bits();
        target.stride = layer.bytesPerLine();
    }
    // Filters this page could not draw within its budget are left out: librsvg cannot be stopped
    // inside one, so the band drawing's budget could not hold them.
    const std::chrono::milliseconds budget = svg::svgDrawingBudget(size);
    std::chrono::nanoseconds filtersPerBand {};
    const QSet<QString> costly = m_filters.tooCostly(size, budget, &filtersPerBand);
    svg::BandOutcome outcome;
    if (costly.isEmpty()) {
        // The handle reading made serves the calling thread, unless another drawing has it.
        std::unique_lock<std::mutex> handleLock(m_handleLock, std::try_to_lock);
        outcome = svg::drawInBands(m_document, m_natural, target, stop, budget,
                                   handleLock.owns_lock() ? m_handle.get() : nullptr, -1, filtersPerBand);
    } else {
        // The stored handle was loaded from the full document, so it would still draw the costly
        // parts. Passing null makes the band drawing work from the reduced text alone.
        report.leftOut << svg::costlyPhrases(costly);
        outcome = svg::drawInBands(svg::withoutFilters(m_document, costly), m_natural, target, stop, budget, nullptr,
                                   -1, filtersPerBand);
    }
    // A drawing that went over budget or was stopped still has its layer painted, so what was
    // finished appears; one that ran out of memory does not.
    if (!direct && !outcome.outOfMemory)
        painter.drawImage(0, 0, layer);
    report.played = 1;
    report.outOfMemory = outcome.outOfMemory;
    if (outcome.overBudget) {
        // A fixed locale keeps the decimal point in this English sentence whatever the system's
        // settings: a budget of 2500 ms reads "2.5".
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        report.stopped
            = QStringLiteral("drawing stopped because it asks for more work than Tessik spends on one picture "
                             "(about %1 seconds of drawing)")
                  .arg(c.toString(double(svg::svgDrawingBudget(size).count()) / 1000, 'f', 1));
    }
    if (!outcome.failure.isEmpty())
        report.leftOut << QStringLiteral("part of it could not be drawn (%1)").arg(outcome.failure);
    return report;
}

SvgReadResult readSvg(QByteArrayView bytes)
{
    const auto failure = [](const QString &reason) { return SvgReadResult(Failure::refused(reason)); };
    QByteArray document;
    if (isGzip(bytes)) {
        if (std::optional<Failure> problem = gunzip(bytes, document))
            return std::move(*problem);
        // The second test is needed because looksLikeSvg says yes to any gzip data, so a gzip file
        // inside another would otherwise go on to the XML reader.
        if (!looksLikeSvg(document) || isGzip(document))
            return failure(QStringLiteral("it is a gzip file that does not hold an SVG picture"));
    } else {
        // Tested before the bytes are copied; for packed files gunzip applies the same limit while
        // unpacking.
        if (bytes.size() > maxSvgDocumentBytes)
            return failure(QStringLiteral("the SVG document is larger than %1 MB, more than Tessik reads")
                               .arg(maxSvgDocumentBytes >> 20));
        document = bytes.toByteArray();
    }
    svg::CleanedDocument cleaned;
    if (const QString problem = svg::cleanDocument(document, cleaned); !problem.isEmpty())
        return failure(problem);
    // Drops the uncleaned copy, up to 64 MB, before librsvg loads the cleaned one, to lower the
    // peak memory use.
    document.clear();
    RootSize root;
    readRootSize(cleaned.rootAttributes, root);
    Result<std::unique_ptr<svg::RsvgDocument>> loaded = svg::RsvgDocument::load(cleaned.bytes);
    if (!loaded.ok())
        return loaded.failure();
    std::unique_ptr<svg::RsvgDocument> handle = std::move(loaded).value();
    const QSize natural = naturalSizeOf(root, *handle);
    // Filters' lengths are in user units: the viewBox's, else the natural size's pixels.
    cleaned.filters.userSize = root.viewWidth > 0 ? QSizeF(root.viewWidth, root.viewHeight) : QSizeF(natural);
    // The arguments may be evaluated in any order, which is harmless here because each one moves
    // or reads a different member of `cleaned`. The filters' user size has to be set before this,
    // as they are moved away.
    return SvgReadResult(std::make_shared<SvgPicture>(std::move(cleaned.bytes), natural, cleaned.leftOut.phrases(),
                                                      std::move(handle), std::move(cleaned.filters)));
}

} // namespace tessik::decoding
