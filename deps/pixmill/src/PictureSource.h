#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace pixmill {

// A window of an open picture file, read at offsets with pread: the position of the
// descriptor never moves. The windows cut from one source share its descriptor, an
// allowance of the bytes they may hand out in all (and of the work spent on them, such
// as inflating), and the question whether the decoding was given up, asked at each read
// from the disk and each spending. Once the allowance is spent,
// a read fails or the decoding is given up, every later read of every window fails: a
// reckoning that would read too much or too long ends instead of running on.
//
// Reads go through a cache of one block, so that the small reads of a file's structure
// (and a decoder's reads of a byte at a time) cost no system call each. One thread at a
// time.
class PictureSource {
public:
    // Takes the descriptor, which is closed with the last window. `size` is the file's
    // size when it was opened: nothing beyond it is read, whatever the file grew to.
    PictureSource(int fd, qint64 size, qint64 allowance, std::function<bool()> cancelled);

    // The part [offset, offset + length) of this window, cut to the window; a negative
    // length: to the window's end.
    PictureSource window(qint64 offset, qint64 length) const;
    // The same window for a decoder: its reads ask whether the decoding was given up,
    // as this source's do, but spend no allowance (the decode's cost was reckoned).
    PictureSource forDecoder() const;
    qint64 offset() const { return offset_; }
    qint64 size() const { return size_; }

    // Up to `count` bytes at `at` in the window, fewer at its end; nothing once the
    // source has stopped (or stops during this read).
    std::optional<QByteArray> read(qint64 at, qint64 count) const;
    // The same into `out`: the number of bytes read, -1 once the source has stopped.
    qint64 readInto(qint64 at, char* out, qint64 count) const;
    // Exactly `count` bytes at `at`, else nothing.
    std::optional<QByteArray> readExactly(qint64 at, qint64 count) const;

    // Takes work on the bytes read (bytes inflated from them) from the allowance, and
    // asks whether the decoding was given up: false, and the source stopped, when the
    // allowance has not that much left or it was.
    bool spend(qint64 bytes) const;
    // Asks whether the decoding was given up, and stops the source when it was.
    bool givenUp() const;
    // Why the source stopped, for a log line: "" while it has not.
    QString stopReason() const;

private:
    struct Descriptor;
    struct Shared;
    PictureSource(std::shared_ptr<Shared> shared, qint64 offset, qint64 size);

    std::shared_ptr<Shared> shared_;
    qint64 offset_ = 0;
    qint64 size_ = 0;
};

// Fields of a file's structure, from a buffer the caller has checked is long enough.
inline quint32 bigEndian16(const char* at)
{
    const auto* b = reinterpret_cast<const uchar*>(at);
    return quint32(b[0]) << 8 | b[1];
}

inline quint32 bigEndian32(const char* at)
{
    const auto* b = reinterpret_cast<const uchar*>(at);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

inline quint32 littleEndian16(const char* at)
{
    const auto* b = reinterpret_cast<const uchar*>(at);
    return quint32(b[1]) << 8 | b[0];
}

inline quint32 littleEndian32(const char* at)
{
    const auto* b = reinterpret_cast<const uchar*>(at);
    return quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | b[0];
}

} // namespace pixmill
