#include "BoundedInflate.h"
#include "Reckoning.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace pixmill {

namespace {

// The largest SVG document drawn, inflated when it came gzipped, and the most it may
// expand to (its attributes and texts, entities expanded): an illustration is a few
// hundred KiB. The document is held while its cost is told, before the budget is
// asked: every picture job may hold one at once.
constexpr qint64 kMaxSvgDocumentBytes = qint64(1) << 20;
// The most elements a document may have, and the deepest they may nest: each is kept
// as a node of its own, and drawn once for each band of rows.
constexpr qint64 kMaxSvgElements = 20000;
constexpr int kMaxSvgDepth = 256;
// The most characters of text a document may draw: each is laid out at each drawing.
constexpr qint64 kMaxSvgTextCharacters = 8192;
// What the renderer holds for each element, for each character of the attributes
// (path data, styles) it parses, and for its text: a line of text laid out and drawn
// took 16 to 20 MiB whatever its length, and a few hundred bytes a character.
constexpr qint64 kSvgElementBytes = 1024;
constexpr qint64 kSvgAttributeCharacterBytes = 16;
constexpr qint64 kSvgTextLineBytes = qint64(24) << 20;
constexpr qint64 kSvgTextCharacterBytes = 256;
// Tokens read between two questions whether the decoding was given up.
constexpr int kTokensPerCheck = 256;

// A length of the root element in pixels (CSS's 96 to the inch); a percentage of
// `whole`; nothing when it cannot be told.
std::optional<double> pixelsOf(QStringView text, std::optional<double> whole)
{
    text = text.trimmed();
    struct Unit {
        const char* suffix;
        double pixels;
    };
    static constexpr Unit units[] = {{"px", 1},        {"pt", 4.0 / 3}, {"pc", 16}, {"mm", 96 / 25.4},
                                     {"cm", 96 / 2.54}, {"in", 96},      {"em", 16}, {"ex", 8}};
    double factor = 1;
    if (text.endsWith(u'%')) {
        if (!whole)
            return std::nullopt;
        factor = *whole / 100;
        text.chop(1);
    } else {
        for (const Unit& unit : units) {
            if (text.endsWith(QLatin1String(unit.suffix))) {
                factor = unit.pixels;
                text.chop(2);
                break;
            }
        }
    }
    bool ok = false;
    const double value = text.toDouble(&ok) * factor;
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// The document's size from its root's width, height and viewBox: the viewBox's when
// either length cannot be told.
std::optional<QSize> documentSize(const QXmlStreamAttributes& root)
{
    std::optional<double> boxWidth;
    std::optional<double> boxHeight;
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList box = root.value(QLatin1String("viewBox")).toString().split(separators, Qt::SkipEmptyParts);
    if (box.size() == 4) {
        boxWidth = pixelsOf(box[2], std::nullopt);
        boxHeight = pixelsOf(box[3], std::nullopt);
    }
    std::optional<double> width = pixelsOf(root.value(QLatin1String("width")), boxWidth);
    std::optional<double> height = pixelsOf(root.value(QLatin1String("height")), boxHeight);
    if (!width || !height) {
        width = boxWidth;
        height = boxHeight;
    }
    if (!width || !height)
        return std::nullopt;
    // Far beyond the bounds stays beyond them.
    const auto side = [](double pixels) { return static_cast<int>(std::min(std::ceil(pixels), 1e9)); };
    return QSize(side(*width), side(*height));
}

// Elements whose characters are drawn (or read as a style sheet), whitespace included.
bool holdsText(QStringView name)
{
    return name == u"text" || name == u"tspan" || name == u"textArea" || name == u"tbreak" || name == u"style";
}

struct SvgTally {
    qint64 elements = 0;
    qint64 textCharacters = 0;
    qint64 expanded = 0;
    std::optional<QSize> size;
};

// Reads the whole document as the renderer's parser will, counting what it keeps.
// A refusal's reason, or an empty string with the tally filled.
QString tallyDocument(const QByteArray& document, const PictureSource& file, SvgTally& tally, bool& givenUp)
{
    QXmlStreamReader xml(document);
    int depth = 0;
    int textDepth = 0;
    bool rootSeen = false;
    for (int tokens = 1; !xml.atEnd(); ++tokens) {
        if (tokens % kTokensPerCheck == 0 && file.givenUp()) {
            givenUp = true;
            return QString();
        }
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (!rootSeen) {
                if (name != u"svg")
                    return QStringLiteral("an XML document of <%1>, no SVG document").arg(name);
                rootSeen = true;
                tally.size = documentSize(xml.attributes());
            }
            if (name == u"image")
                return QStringLiteral("an SVG document that draws pictures of other files");
            if (++tally.elements > kMaxSvgElements)
                return QStringLiteral("an SVG document of more than %1 elements").arg(kMaxSvgElements);
            if (++depth > kMaxSvgDepth)
                return QStringLiteral("an SVG document whose elements nest more than %1 deep").arg(kMaxSvgDepth);
            if (holdsText(name) || textDepth > 0)
                ++textDepth;
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                tally.expanded += attribute.qualifiedName().size() + attribute.value().size();
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (textDepth > 0)
                --textDepth;
            break;
        case QXmlStreamReader::Characters:
            if (textDepth > 0 || !xml.isWhitespace())
                tally.textCharacters += xml.text().size();
            tally.expanded += xml.text().size();
            if (tally.textCharacters > kMaxSvgTextCharacters)
                return QStringLiteral("an SVG document of more than %1 characters of text").arg(kMaxSvgTextCharacters);
            break;
        default:
            tally.expanded += xml.text().size();
            break;
        }
        if (tally.expanded > kMaxSvgDocumentBytes)
            return QStringLiteral("an SVG document whose attributes and texts expand to more than %1 characters")
                .arg(kMaxSvgDocumentBytes);
    }
    if (xml.hasError())
        return (rootSeen ? QStringLiteral("an SVG document the parser refuses: ") : QStringLiteral("no SVG document: "))
            + xml.errorString();
    if (!rootSeen)
        return QStringLiteral("no SVG document: no element");
    if (!tally.size)
        return QStringLiteral("an SVG document without a size");
    return QString();
}

} // namespace

// The document, inflated when it is gzipped (by an inflate of our own that stops at
// kMaxSvgDocumentBytes: the renderer's own inflates the whole file first), is parsed once
// here as the renderer's parser will parse it: its elements, their depth, their text and
// all its attributes are counted and bounded, and a document that would draw pictures of
// other files (image elements, whose addresses may name any file on the machine) is
// refused. The renderer then parses the document handed over here, never the file.
Reckoning reckonSvg(const PictureSource& file, bool gzipped)
{
    QByteArray document;
    if (gzipped) {
        Inflated inflated = inflateBounded(file, 0, Wrapping::Gzip, kMaxSvgDocumentBytes, true);
        if (inflated.end == Inflated::End::Stopped)
            return Reckoning::stopped(file);
        if (inflated.end == Inflated::End::TooLarge)
            return Reckoning::refusedFor(
                QStringLiteral("a gzipped SVG document that inflates to more than %1 bytes").arg(kMaxSvgDocumentBytes));
        if (inflated.end != Inflated::End::Whole)
            return Reckoning::refusedFor(QStringLiteral("a gzip file that does not inflate whole"));
        document = std::move(inflated.bytes);
    } else {
        if (file.size() > kMaxSvgDocumentBytes)
            return Reckoning::refusedFor(
                QStringLiteral("an SVG document of %1 bytes, more than %2").arg(file.size()).arg(kMaxSvgDocumentBytes));
        auto whole = file.read(0, file.size());
        if (!whole)
            return Reckoning::stopped(file);
        document = std::move(*whole);
    }
    SvgTally tally;
    bool givenUp = false;
    const QString refusal = tallyDocument(document, file, tally, givenUp);
    if (givenUp)
        return Reckoning::stopped(file);
    if (!refusal.isEmpty())
        return Reckoning::refusedFor(refusal);
    Reckoning reckoning;
    reckoning.format = "svg";
    reckoning.size = *tally.size;
    reckoning.bytesPerPixel = 0; // drawn straight at the size wanted
    reckoning.fixedBytes = document.size() + tally.expanded * kSvgAttributeCharacterBytes
        + tally.elements * kSvgElementBytes
        + (tally.textCharacters > 0 ? kSvgTextLineBytes + tally.textCharacters * kSvgTextCharacterBytes : 0);
    reckoning.document = std::move(document);
    return reckoning;
}

} // namespace pixmill
