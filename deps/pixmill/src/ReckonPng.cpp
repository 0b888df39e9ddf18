#include "BoundedInflate.h"
#include "Reckoning.h"

namespace pixmill {

namespace {

// What the texts and the colour profile of a PNG may inflate to in all: a profile is
// tens of KiB, a text a few.
constexpr qint64 kMaxPngMetadataBytes = qint64(4) << 20;
// What the reader and Qt hold of a byte of a text or profile: the inflated bytes, the
// text made of them and the picture's copy.
constexpr int kMetadataCopies = 4;

bool validDepth(quint32 colourType, quint32 depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Chunks the reader keeps as they stand: texts, the EXIF block, suggested palettes.
bool keptAsItStands(const QByteArray& type)
{
    return type == "tEXt" || type == "eXIf" || type == "sPLT";
}

// Chunks whose text or profile the reader inflates.
bool inflatedByTheReader(const QByteArray& type)
{
    return type == "iCCP" || type == "zTXt" || type == "iTXt";
}

// Where the compressed part of such a chunk begins, from the chunk's first bytes; -1
// when the chunk holds none (an iTXt's text that stands as it is).
qint64 compressedStart(const QByteArray& type, const QByteArray& lead)
{
    const qsizetype keywordEnd = lead.indexOf('\0');
    if (keywordEnd < 0)
        return -1;
    if (type != "iTXt")
        return keywordEnd + 2; // the name, its end, the method
    // keyword, compressed flag, method, language tag, translated keyword, text
    if (keywordEnd + 2 >= lead.size() || lead[keywordEnd + 1] == 0)
        return -1;
    const qsizetype language = lead.indexOf('\0', keywordEnd + 3);
    const qsizetype translated = language < 0 ? -1 : lead.indexOf('\0', language + 1);
    return translated < 0 ? -1 : translated + 1;
}

} // namespace

// The reader holds the picture in its own format (eight bytes a pixel for 16-bit
// samples, one for grey and palette pictures, four otherwise) and its copy in 32 bits
// when that format is another; two rows, and a pointer for each row; and every text,
// profile and palette of the file, as it stands or inflated. Texts that inflate to more
// than kMaxPngMetadataBytes in all are refused; the chunks are walked to the end, so
// that a text after the pixels counts too.
Reckoning reckonPng(const PictureSource& file)
{
    const auto header = file.read(8, 8 + 13 + 4);
    if (!header)
        return Reckoning::stopped(file);
    if (header->size() < 25 || bigEndian32(header->constData()) != 13 || header->mid(4, 4) != "IHDR")
        return Reckoning::refusedFor(QStringLiteral("a PNG file without its header"));
    const char* ihdr = header->constData() + 8;
    const quint32 width = bigEndian32(ihdr);
    const quint32 height = bigEndian32(ihdr + 4);
    const quint32 depth = uchar(ihdr[8]);
    const quint32 colourType = uchar(ihdr[9]);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff || !validDepth(colourType, depth)
        || ihdr[10] != 0 || ihdr[11] != 0 || uchar(ihdr[12]) > 1)
        return Reckoning::refusedFor(QStringLiteral("a PNG header the reader refuses"));

    qint64 kept = 0;
    qint64 inflated = 0;
    for (qint64 at = 8; at + 8 <= file.size();) {
        const auto chunkHead = file.readExactly(at, 8);
        if (!chunkHead)
            return Reckoning::stopped(file);
        const quint32 length = bigEndian32(chunkHead->constData());
        const QByteArray type = chunkHead->mid(4, 4);
        if (length > 0x7fffffff)
            return Reckoning::refusedFor(QStringLiteral("a PNG chunk longer than the format allows"));
        if (type == "IEND")
            break;
        const qint64 dataStart = at + 8;
        if (keptAsItStands(type)) {
            kept += length;
        } else if (inflatedByTheReader(type)) {
            // A keyword and a language tag are at most 79 bytes each.
            const auto lead = file.read(dataStart, std::min<qint64>(length, 400));
            if (!lead)
                return Reckoning::stopped(file);
            const qint64 compressed = compressedStart(type, *lead);
            kept += length;
            if (compressed >= 0 && compressed <= length) {
                qint64 made = 0;
                const Inflated result = inflateBounded(file.window(dataStart + compressed, length - compressed), 0,
                                                       Wrapping::Zlib, kMaxPngMetadataBytes - inflated, false, &made);
                if (result.end == Inflated::End::Stopped)
                    return Reckoning::stopped(file);
                if (result.end == Inflated::End::TooLarge)
                    return Reckoning::refusedFor(QStringLiteral("a PNG file whose texts and colour profile inflate "
                                                                "to more than %1 bytes")
                                                     .arg(kMaxPngMetadataBytes));
                inflated += made;
            }
        }
        at = dataStart + qint64(length) + 4;
    }

    Reckoning reckoning;
    reckoning.format = "png";
    reckoning.size = QSize(static_cast<int>(std::min<quint32>(width, 0x7fffffff)),
                           static_cast<int>(std::min<quint32>(height, 0x7fffffff)));
    const bool colour = colourType == 2 || colourType == 4 || colourType == 6;
    reckoning.bytesPerPixel = depth == 16 ? 8 + 4 : colour ? 4 : 1 + 4;
    reckoning.fixedBytes = qint64(width) * 8 * 2 + qint64(height) * 8 + (kept + inflated) * kMetadataCopies;
    return reckoning;
}

} // namespace pixmill
