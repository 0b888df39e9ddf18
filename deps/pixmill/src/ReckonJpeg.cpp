#include "Reckoning.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixmill {

namespace {

// More scans than any encoder writes (a progressive picture has ten or so): the decoder
// goes over every coefficient of the picture at each scan.
constexpr int kMaxJpegScans = 100;
// What the reader and Qt hold of a byte of an APPn or COM segment: the reader keeps
// them, Qt makes texts, a profile and its colour space of them.
constexpr int kSegmentCopies = 4;
constexpr qint64 kScanPiece = 64 * 1024;

struct SampledComponent {
    int horizontal = 1;
    int vertical = 1;
};

struct Frame {
    uchar marker = 0;
    int precision = 0;
    int width = 0;
    int height = 0;
    std::vector<SampledComponent> components;
};

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

qint64 roundUp(qint64 a, qint64 b)
{
    return ceilDiv(a, b) * b;
}

// Where the next marker begins at or after `from`: the offset of its 0xFF (after any
// fill bytes, at the last 0xFF before the marker's code). A zero after 0xFF is a
// stuffed byte, as the decoder takes it; inside a scan's data a restart marker belongs
// to the scan. -1 at
// the end of the file, -2 when the source stopped.
qint64 nextMarker(const PictureSource& file, qint64 from, bool inScan)
{
    for (qint64 at = from; at < file.size();) {
        const auto piece = file.read(at, kScanPiece + 1);
        if (!piece)
            return -2;
        const char* bytes = piece->constData();
        const qint64 length = piece->size();
        for (qint64 i = 0; i + 1 < length;) {
            const void* found = std::memchr(bytes + i, 0xFF, static_cast<size_t>(length - 1 - i));
            if (!found)
                break;
            i = static_cast<const char*>(found) - bytes;
            const uchar code = uchar(bytes[i + 1]);
            if (code == 0xFF || code == 0x00 || (inScan && code >= 0xD0 && code <= 0xD7)) {
                ++i;
                continue;
            }
            return at + i;
        }
        if (length <= 1)
            return -1;
        at += length - 1;
    }
    return -1;
}

bool isFrameMarker(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Baseline, extended and progressive, with Huffman or arithmetic coding: what the
// decoder reads. Lossless and hierarchical frames it refuses.
bool decodableFrame(uchar marker)
{
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

bool isProgressive(uchar marker)
{
    return marker == 0xC2 || marker == 0xCA;
}

std::optional<Frame> parseFrame(uchar marker, const QByteArray& segment)
{
    if (segment.size() < 6)
        return std::nullopt;
    Frame frame;
    frame.marker = marker;
    frame.precision = uchar(segment[0]);
    frame.height = static_cast<int>(bigEndian16(segment.constData() + 1));
    frame.width = static_cast<int>(bigEndian16(segment.constData() + 3));
    const int count = uchar(segment[5]);
    if (segment.size() < 6 + 3 * count)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const uchar sampling = uchar(segment[6 + 3 * i + 1]);
        frame.components.push_back({sampling >> 4, sampling & 0x0F});
    }
    return frame;
}

QString frameRefusal(const Frame& frame)
{
    if (!decodableFrame(frame.marker))
        return QStringLiteral("a lossless or hierarchical JPEG frame, which the decoder does not read");
    if (frame.precision != 8)
        return QStringLiteral("JPEG samples of %1 bits, which the decoder does not read").arg(frame.precision);
    if (frame.height == 0)
        return QStringLiteral("a JPEG frame that gives its height after its first scan");
    if (frame.width == 0)
        return QStringLiteral("a JPEG frame without width");
    const auto count = frame.components.size();
    if (count != 1 && count != 3 && count != 4)
        return QStringLiteral("a JPEG frame of %1 components").arg(count);
    for (const SampledComponent& c : frame.components) {
        if (c.horizontal < 1 || c.horizontal > 4 || c.vertical < 1 || c.vertical > 4)
            return QStringLiteral("a JPEG component sampled %1 x %2").arg(c.horizontal).arg(c.vertical);
    }
    return QString();
}

// What the decoder holds beside the picture: the coefficients of the whole picture when
// it comes in more than one scan (a progressive frame, or a first scan without every
// component), two bytes each; the rows of samples each component keeps with their
// context, the upsampled rows, and the rows Qt reads.
qint64 decoderBytes(const Frame& frame, bool wholeCoefficients)
{
    int widest = 1;
    int tallest = 1;
    for (const SampledComponent& c : frame.components) {
        widest = std::max(widest, c.horizontal);
        tallest = std::max(tallest, c.vertical);
    }
    qint64 coefficients = 0;
    qint64 samples = 0;
    for (const SampledComponent& c : frame.components) {
        const qint64 across = roundUp(ceilDiv(qint64(frame.width) * c.horizontal, 8 * widest), c.horizontal);
        const qint64 down = roundUp(ceilDiv(qint64(frame.height) * c.vertical, 8 * tallest), c.vertical);
        coefficients += across * down * 64 * 2;
        samples += across * 8 * c.vertical * 8 * 3;
    }
    const qint64 count = static_cast<qint64>(frame.components.size());
    const qint64 upsampled = roundUp(frame.width, 8 * widest) * tallest * 8 * count * 2;
    const qint64 readRows = qint64(frame.width) * 4 * 2;
    return (wholeCoefficients ? coefficients : 0) + samples + upsampled + readRows;
}

} // namespace

// Walks every marker of the file up to its end (EOI): the frame, every scan, and the
// segments the reader keeps. The frame must be one the decoder reads (8-bit samples,
// baseline, extended or progressive, Huffman or arithmetic coding) with its height
// given; a second frame before the end is refused, as the decoder refuses it.
Reckoning reckonJpeg(const PictureSource& file)
{
    std::optional<Frame> frame;
    int scans = 0;
    bool firstScanHasEveryComponent = true;
    qint64 segments = 0;
    bool inScan = false;
    for (qint64 at = 2;;) {
        const qint64 markerAt = nextMarker(file, at, inScan);
        if (markerAt == -2)
            return Reckoning::stopped(file);
        if (markerAt == -1)
            break; // cut short: the decoder ends the picture where the data ends
        const auto codeByte = file.readExactly(markerAt + 1, 1);
        if (!codeByte)
            return Reckoning::stopped(file);
        const uchar marker = uchar(codeByte->at(0));
        if (marker == 0xD9)
            break;
        if (marker == 0xD8)
            return Reckoning::refusedFor(QStringLiteral("a JPEG file with a second start of picture inside"));
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at = markerAt + 2;
            continue;
        }
        const auto lengthBytes = file.readExactly(markerAt + 2, 2);
        if (!lengthBytes)
            break; // cut short
        const qint64 length = bigEndian16(lengthBytes->constData());
        if (length < 2)
            return Reckoning::refusedFor(QStringLiteral("a JPEG segment shorter than its length field"));
        inScan = false;
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) {
            segments += length;
        } else if (isFrameMarker(marker)) {
            if (frame)
                return Reckoning::refusedFor(QStringLiteral("a JPEG file with a second frame"));
            const auto segment = file.readExactly(markerAt + 4, length - 2);
            if (!segment)
                break;
            frame = parseFrame(marker, *segment);
            if (!frame)
                return Reckoning::refusedFor(QStringLiteral("a JPEG frame header cut short"));
            const QString refusal = frameRefusal(*frame);
            if (!refusal.isEmpty())
                return Reckoning::refusedFor(refusal);
        } else if (marker == 0xDA) {
            if (!frame)
                return Reckoning::refusedFor(QStringLiteral("a JPEG scan before its frame"));
            const auto count = file.readExactly(markerAt + 4, 1);
            if (!count)
                break;
            if (scans == 0)
                firstScanHasEveryComponent = uchar(count->at(0)) >= frame->components.size();
            if (++scans > kMaxJpegScans)
                return Reckoning::refusedFor(QStringLiteral("a JPEG file of more than %1 scans").arg(kMaxJpegScans));
            inScan = true;
        }
        at = markerAt + 2 + length;
    }
    if (!frame)
        return Reckoning::refusedFor(QStringLiteral("a JPEG file without a frame"));

    Reckoning reckoning;
    reckoning.format = "jpeg";
    reckoning.size = QSize(frame->width, frame->height);
    reckoning.scalesWhileDecoding = true;
    reckoning.bytesPerPixel = frame->components.size() == 1 ? 1 + 4 : 4;
    const bool wholeCoefficients = isProgressive(frame->marker) || !firstScanHasEveryComponent;
    reckoning.fixedBytes = decoderBytes(*frame, wholeCoefficients) + segments * kSegmentCopies;
    return reckoning;
}

} // namespace pixmill
