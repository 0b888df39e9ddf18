#pragma once

#include <functional>
#include <memory>
#include <optional>

// Work that may wait in the kernel without end, such as looking at a file that lies on
// a mount that never answers (a stopped network share), which no quit may wait for.
namespace helmkit {

// Runs `work` on a thread of its own and waits for it to end. While the waits on
// child programs are ended (ChildWaitsEnded: the program's quit), or once they end
// meanwhile, the wait gives up at once and leaves the work to end by itself, or with
// the process: true when the work ended, false when it was left (or not started,
// the waits being ended already). An exception the work throws ends it. Without a
// thread to spare the work runs on the calling thread. Any thread.
bool runLeavable(std::function<void()> work);

// runLeavable of work with a result: its result once it ended; nothing when it was
// left or threw. What a work that was left returns later is dropped.
template <typename T, typename Work>
std::optional<T> leavable(Work work)
{
    auto result = std::make_shared<std::optional<T>>();
    if (!runLeavable([result, work = std::move(work)] { *result = work(); }))
        return std::nullopt;
    return std::move(*result);
}

} // namespace helmkit
