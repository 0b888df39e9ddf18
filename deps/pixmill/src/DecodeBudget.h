#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace pixmill {

// The memory that the picture decodes of the process hold at once, shared by every
// thread that decodes (DecodePicture.h): a decode takes its share before it
// allocates and gives it back when it ends, and waits while the shares held leave no
// room for it.
class DecodeShare {
public:
    // A share of `bytes`, taken once they fit beside the shares held; none at once when
    // they exceed the whole budget, and none when `cancelled` answers true while it
    // waits (asked every few tens of milliseconds).
    static std::unique_ptr<DecodeShare> take(qint64 bytes, const std::function<bool()>& cancelled);

    ~DecodeShare();
    DecodeShare(const DecodeShare&) = delete;
    DecodeShare& operator=(const DecodeShare&) = delete;

private:
    explicit DecodeShare(qint64 bytes) : bytes_(bytes) {}

    const qint64 bytes_;
};

} // namespace pixmill
