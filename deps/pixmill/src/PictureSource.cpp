/*
 * Holds the state shared by every window of a picture file: the owned descriptor, the byte
 * allowance, the cancellation check, a sticky stop reason and one cached 64 KiB block. A read
 * clamps its count to the window, spends that many bytes of the allowance first, then copies from
 * block-aligned blocks loaded with pread. The first stop recorded (given up, allowance spent or
 * read failed) ends every later read through the same Shared. forDecoder makes a separate Shared
 * over the same descriptor, so a decoder's reads neither spend the reckoning's allowance nor share
 * its cache or stop state.
 */
#include "PictureSource.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace pixmill {

namespace {

// Read from the disk at a time, and kept for the next small reads.
constexpr qint64 kBlockBytes = 64 * 1024;

} // namespace

// Closes the descriptor when the last Shared holding it goes. It is not copyable, so the
// descriptor is closed once.
struct PictureSource::Descriptor {
    explicit Descriptor(int descriptor, qint64 bytes) : fd(descriptor), fileSize(bytes) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    const int fd;
    const qint64 fileSize;
};

struct PictureSource::Shared {
    enum class Stop { None, GivenUp, AllowanceSpent, ReadFailed };

    Shared(std::shared_ptr<Descriptor> file, qint64 left, std::function<bool()> cancel)
        : descriptor(std::move(file)), allowance(left), cancelled(std::move(cancel))
    {
    }

    // Only turns an unstopped source into GivenUp. It answers true for GivenUp alone, so a source
    // stopped for another reason reports false here but still fails its reads.
    bool askGivenUp()
    {
        if (stop == Stop::None && cancelled && cancelled())
            stop = Stop::GivenUp;
        return stop == Stop::GivenUp;
    }

    // Makes the block at `start` (a file offset within the file) the cached one.
    bool load(qint64 start)
    {
        if (stop != Stop::None || askGivenUp())
            return false;
        // The last block may be shorter: with a 100000-byte file, the block at 65536 holds 34464
        // bytes.
        const qint64 length = std::min(kBlockBytes, descriptor->fileSize - start);
        block.resize(length);
        qint64 got = 0;
        while (got < length) {
            const ssize_t n =
                ::pread(descriptor->fd, block.data() + got, static_cast<size_t>(length - got), start + got);
            // An interrupted pread is retried, and a short read is continued from where it
            // stopped.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A zero read before the block is full means the file became shorter than its size
                // at opening.
                readError = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the file shrank");
                stop = Stop::ReadFailed;
                block.clear();
                blockStart = -1;
                return false;
            }
            got += n;
        }
        blockStart = start;
        return true;
    }

    // Takes `bytes` from the allowance; false (and stopped) when it has not that many left.
    bool spend(qint64 bytes)
    {
        if (stop != Stop::None)
            return false;
        // For example, with 100 left, spending 60 leaves 40, and a later 50 stops the source.
        if (bytes > allowance) {
            stop = Stop::AllowanceSpent;
            return false;
        }
        allowance -= bytes;
        return true;
    }

    const std::shared_ptr<Descriptor> descriptor;
    qint64 allowance;
    const std::function<bool()> cancelled;
    Stop stop = Stop::None;
    QString readError;
    QByteArray block;
    qint64 blockStart = -1;
};

PictureSource::PictureSource(int fd, qint64 size, qint64 allowance, std::function<bool()> cancelled)
    : shared_(std::make_shared<Shared>(std::make_shared<Descriptor>(fd, size), allowance, std::move(cancelled)))
    , offset_(0)
    , size_(size)
{
}

PictureSource::PictureSource(std::shared_ptr<Shared> shared, qint64 offset, qint64 size)
    : shared_(std::move(shared)), offset_(offset), size_(size)
{
}

PictureSource PictureSource::window(qint64 offset, qint64 length) const
{
    // Offsets are relative to this window. For a window at 10 of size 100, window(90, 50) clamps
    // to the file part starting at 100 with a length of 10.
    const qint64 start = std::clamp<qint64>(offset, 0, size_);
    const qint64 end = length < 0 ? size_ : start + std::clamp<qint64>(length, 0, size_ - start);
    return PictureSource(shared_, offset_ + start, end - start);
}

PictureSource PictureSource::forDecoder() const
{
    // The maximum allowance means spend never fails, while the same cancellation check is still
    // asked.
    auto unmetered = std::make_shared<Shared>(shared_->descriptor, std::numeric_limits<qint64>::max(),
                                              shared_->cancelled);
    return PictureSource(std::move(unmetered), offset_, size_);
}

qint64 PictureSource::readInto(qint64 at, char* out, qint64 count) const
{
    if (at < 0 || count < 0)
        return -1;
    // A read at or past the window's end asks for 0 bytes and returns 0.
    count = std::clamp<qint64>(size_ - at, 0, count);
    Shared& file = *shared_;
    // The whole clamped count is spent up front, even for bytes already in the cached block.
    if (!file.spend(count))
        return -1;
    qint64 position = offset_ + at;
    for (qint64 done = 0; done < count;) {
        const bool cached = file.blockStart >= 0 && position >= file.blockStart
            && position < file.blockStart + file.block.size();
        // Blocks start at multiples of kBlockBytes in the file, so position 70000 loads the block
        // at 65536.
        if (!cached && !file.load(position - position % kBlockBytes))
            return -1;
        const qint64 inBlock = position - file.blockStart;
        const qint64 take = std::min(count - done, file.block.size() - inBlock);
        std::memcpy(out + done, file.block.constData() + inBlock, static_cast<size_t>(take));
        done += take;
        position += take;
    }
    return count;
}

std::optional<QByteArray> PictureSource::read(qint64 at, qint64 count) const
{
    // Sized as readInto will clamp, so a successful read fills the array exactly.
    QByteArray out(std::clamp<qint64>(size_ - at, 0, std::max<qint64>(count, 0)), Qt::Uninitialized);
    if (readInto(at, out.data(), out.size()) < 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> PictureSource::readExactly(qint64 at, qint64 count) const
{
    auto bytes = read(at, count);
    // A read cut short at the window's end gives nothing.
    if (bytes && bytes->size() != count)
        return std::nullopt;
    return bytes;
}

bool PictureSource::spend(qint64 bytes) const
{
    // The allowance is taken before cancellation is asked, so bytes are spent even when the source
    // then turns out to be given up.
    return shared_->spend(bytes) && !shared_->askGivenUp();
}

bool PictureSource::givenUp() const
{
    return shared_->askGivenUp();
}

QString PictureSource::stopReason() const
{
    using Stop = Shared::Stop;
    switch (shared_->stop) {
    case Stop::None:
        break;
    case Stop::GivenUp:
        return QStringLiteral("given up");
    case Stop::AllowanceSpent:
        return QStringLiteral("telling its cost would read more of it than its allowance");
    case Stop::ReadFailed:
        return QStringLiteral("cannot be read: ") + shared_->readError;
    }
    return QString();
}

} // namespace pixmill
