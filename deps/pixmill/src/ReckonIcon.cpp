#include "Reckoning.h"

namespace pixmill {

namespace {

constexpr int kIconEntryBytes = 16;

// The picture of one entry: a PNG file, or a bitmap with its mask.
Reckoning reckonIconEntry(const PictureSource& entry)
{
    const auto magic = entry.read(0, 8);
    if (!magic)
        return Reckoning::stopped(entry);
    if (*magic == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
        Reckoning png = reckonPng(entry);
        // The picture the icon reader decodes is this PNG: read here as one.
        png.offset = entry.offset();
        png.length = entry.size();
        return png;
    }
    return reckonIconBitmap(entry);
}

} // namespace

// Every entry of the directory is reckoned from its own picture (a PNG, or a bitmap),
// whatever size the directory gives it: an entry that is refused refuses the icon. The
// reader decodes the first entry, so that one is what the icon costs; an entry whose
// picture is a PNG is decoded by the PNG reader from its part of the file, as the icon
// reader would decode it from a copy.
Reckoning reckonIcon(const PictureSource& file)
{
    const auto directory = file.read(0, 6);
    if (!directory)
        return Reckoning::stopped(file);
    const int count = static_cast<int>(littleEndian16(directory->constData() + 4));
    if (count == 0)
        return Reckoning::refusedFor(QStringLiteral("an icon without pictures"));
    const bool cursor = directory->at(2) == 2;
    Reckoning first;
    for (int i = 0; i < count; ++i) {
        const auto entry = file.readExactly(6 + qint64(i) * kIconEntryBytes, kIconEntryBytes);
        if (!entry)
            return file.stopReason().isEmpty() ? Reckoning::refusedFor(QStringLiteral("an icon directory cut short"))
                                               : Reckoning::stopped(file);
        const qint64 length = littleEndian32(entry->constData() + 8);
        const qint64 offset = littleEndian32(entry->constData() + 12);
        if (offset + length > file.size() || length == 0)
            return Reckoning::refusedFor(QStringLiteral("an icon whose picture %1 lies beyond the file").arg(i));
        Reckoning picture = withinBounds(reckonIconEntry(file.window(offset, length)));
        if (picture.givenUp)
            return picture;
        if (picture.refused())
            return Reckoning::refusedFor(QStringLiteral("an icon's picture %1: %2").arg(i).arg(picture.refusal));
        if (i == 0)
            first = std::move(picture);
    }
    if (first.format == "ico" && cursor)
        first.format = "cur";
    return first;
}

} // namespace pixmill
