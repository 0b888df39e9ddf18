/*
 * Inflates a zlib or gzip stream read from a PictureSource in 64 KiB pieces, never producing more
 * than a bound. Each round feeds the remaining input, keeps the output when asked and charges it
 * to the source. The result tells whether the stream ended whole, was broken, went past the bound
 * or was stopped by the source. Consecutive gzip members are inflated as one stream.
 */
#include "BoundedInflate.h"

#include <zlib.h>

#include <algorithm>

namespace pixmill {

namespace {

constexpr qint64 kInputPiece = 64 * 1024;
constexpr qint64 kOutputPiece = 64 * 1024;

class Inflater {
public:
    explicit Inflater(Wrapping wrapping)
    {
        // 16 + MAX_WBITS makes zlib expect a gzip header and trailer; MAX_WBITS alone expects a
        // zlib header.
        ok_ = inflateInit2(&stream_, wrapping == Wrapping::Gzip ? 16 + MAX_WBITS : MAX_WBITS) == Z_OK;
    }
    ~Inflater()
    {
        if (ok_)
            inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

// 0x1f 0x8b opens a gzip member; with fewer than two bytes left, there is none.
bool isGzipMember(const QByteArray& input, qint64 at)
{
    return input.size() >= at + 2 && uchar(input[at]) == 0x1f && uchar(input[at + 1]) == 0x8b;
}

} // namespace

Inflated inflateBounded(const PictureSource& source, qint64 at, Wrapping wrapping, qint64 bound, bool keep,
                        qint64* inflatedSize)
{
    Inflated result;
    Inflater inflater(wrapping);
    if (!inflater.ok())
        return result;
    z_stream& stream = inflater.stream();
    QByteArray output(kOutputPiece, Qt::Uninitialized);
    qint64 produced = 0;
    // Room for the whole bound at once: growing by copies would hold up to twice as much.
    if (keep)
        result.bytes.reserve(bound + 1);
    QByteArray input;
    qint64 used = 0; // of `input`
    qint64 next = at;
    const auto finish = [&](Inflated::End end) {
        result.end = end;
        if (inflatedSize)
            *inflatedSize = produced;
        return result;
    };
    for (;;) {
        // Input is refilled only once zlib has used all of it. A source that ends first leaves the
        // stream Broken, and a failed read gives Stopped.
        if (used == input.size()) {
            if (next >= source.size())
                return finish(Inflated::End::Broken);
            auto piece = source.read(next, kInputPiece);
            if (!piece)
                return finish(Inflated::End::Stopped);
            input = std::move(*piece);
            used = 0;
            next += input.size();
        }
        stream.next_in = reinterpret_cast<Bytef*>(input.data() + used);
        stream.avail_in = static_cast<uInt>(input.size() - used);
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        used = input.size() - stream.avail_in;
        const qint64 made = output.size() - stream.avail_out;
        // Past the bound, the kept bytes stop exactly at it and produced becomes bound + 1: with
        // bound 100, produced 90 and made 20, ten bytes are kept and produced is 101.
        if (produced + made > bound) {
            if (keep)
                result.bytes.append(output.constData(), bound - produced);
            produced = bound + 1;
            return finish(Inflated::End::TooLarge);
        }
        if (keep)
            result.bytes.append(output.constData(), made);
        produced += made;
        if (status == Z_STREAM_END) {
            // A gzip file may hold members one after the other; anything else after the
            // stream is left, as the readers of such files leave it.
            if (wrapping == Wrapping::Gzip) {
                // With the input used up, two bytes are read only to look for another member's
                // header; if a member follows, they are inflated on the next round.
                if (used == input.size() && next < source.size()) {
                    auto piece = source.read(next, 2);
                    if (!piece)
                        return finish(Inflated::End::Stopped);
                    input = std::move(*piece);
                    used = 0;
                    next += input.size();
                }
                if (isGzipMember(input, used)) {
                    inflateReset(&stream);
                    continue;
                }
            }
            return finish(Inflated::End::Whole);
        }
        if (status != Z_OK && status != Z_BUF_ERROR)
            return finish(Inflated::End::Broken);
        // Z_BUF_ERROR by itself only means no progress this round, but with input unused and
        // nothing made, the stream cannot progress at all.
        if (status == Z_BUF_ERROR && made == 0 && used < input.size())
            return finish(Inflated::End::Broken);
        // Each round's output is charged to the source, which may stop the inflate.
        if (!source.spend(made))
            return finish(Inflated::End::Stopped);
    }
}

} // namespace pixmill
