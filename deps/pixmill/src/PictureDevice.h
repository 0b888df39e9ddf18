#pragma once

#include "PictureSource.h"

#include <QIODevice>

namespace pixmill {

// The picture a decoder reads: a window of the file (the whole file, or the picture
// inside an icon) as a random-access device. Every read asks whether the decoding was
// given up, and fails once it was: every decoder reads its file piece by piece as it
// works, and ends with an error at a failed read. Opened read-only and unbuffered (the
// source keeps the block it read last).
class PictureDevice : public QIODevice {
public:
    explicit PictureDevice(PictureSource source);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return source_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const PictureSource source_;
};

} // namespace pixmill
