#include "PictureDevice.h"

namespace pixmill {

PictureDevice::PictureDevice(PictureSource source) : source_(std::move(source)) {}

bool PictureDevice::open(OpenMode mode)
{
    if (!(mode & ReadOnly) || (mode & (WriteOnly | Append | Truncate)))
        return false;
    return QIODevice::open(ReadOnly | Unbuffered);
}

qint64 PictureDevice::readData(char* data, qint64 maxSize)
{
    // Asked at every read, not only at those that reach the disk: a few KiB of a
    // picture that compresses well can take the decoder long to expand.
    if (source_.givenUp())
        return -1;
    return source_.readInto(pos(), data, maxSize);
}

} // namespace pixmill
