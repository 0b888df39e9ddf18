#pragma once

#include "PictureSource.h"

#include <QByteArray>

#include <optional>

namespace pixmill {

// What compressed bytes of a picture inflate to, never more than a bound.
struct Inflated {
    enum class End {
        Whole,   // the stream ended: `bytes` is all of it
        TooLarge, // it inflates to more than the bound; `bytes` holds the bound's worth
        Broken,  // not a stream of that kind, or cut short
        Stopped, // the source stopped (given up, its allowance spent, a read failed)
    };
    End end = End::Broken;
    QByteArray bytes;
};

enum class Wrapping {
    Zlib, // a zlib stream (PNG's compressed chunks)
    Gzip, // gzip members, one after the other (an SVG document gzipped)
};

// Inflates the source's bytes from `at` to its end, stopping once more than `bound`
// bytes have come out: no more than the bound (and a piece) is ever held. `keep`:
// whether to keep the bytes, or only count them (then `bytes` stays empty and its
// size is told by `inflatedSize`).
Inflated inflateBounded(const PictureSource& source, qint64 at, Wrapping wrapping, qint64 bound, bool keep,
                        qint64* inflatedSize = nullptr);

} // namespace pixmill
