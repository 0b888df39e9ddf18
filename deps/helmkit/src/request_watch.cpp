/*
 * Lets a running request be ended by a deadline or a cancel, by shutting down the sockets it
 * opened. Every watch registers its State in one process-wide registry whose mutex guards all
 * watch state; a single timer thread ends watches whose deadline passed. Cancelling a RequestGroup
 * ends every watch whose group lies within it, and RequestGroup::Scope sets the thread's current
 * group. Sockets reach a watch through socketHook, which keeps a duplicate that the watch later
 * shuts down and closes.
 */
#include "helmkit/request_watch.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace helmkit {

// Shared by the watch and every hook it hands out, so a hook outliving the watch still holds valid
// state; every field is read and written under the registry mutex.
struct RequestWatch::State {
    std::optional<Clock::time_point> deadline;
    std::shared_ptr<RequestGroup> group;
    std::vector<int> sockets;  // the watch's duplicates, closed with it
    End end = End::None;
    bool over = false;         // the watch is gone: sockets are no longer taken
};

namespace {

// Every running watch and the one timer thread that ends them at their deadlines.
// Made on first use and never destroyed, so that a request still ending while the
// process exits finds it whole.
class WatchRegistry {
public:
    static WatchRegistry& instance()
    {
        static WatchRegistry* registry = new WatchRegistry;
        return *registry;
    }

    std::mutex mutex;

    // Under the mutex.
    void add(RequestWatch::State* state)
    {
        watches_.insert(state);
        if (state->deadline) {
            // The timer thread starts on the first watch with a deadline and runs forever; the
            // notify makes it recompute, since the new deadline may be earlier than the one it
            // waits for.
            if (!timer_.joinable())
                timer_ = std::thread([this] { endAtDeadlines(); });
            wake_.notify_one();
        }
    }

    // Under the mutex.
    void remove(RequestWatch::State* state) { watches_.erase(state); }

    // Under the mutex.
    void endWithin(const RequestGroup* group)
    {
        for (RequestWatch::State* state : watches_) {
            if (state->group && state->group->within(group))
                endNow(state, RequestWatch::End::Cancelled);
        }
    }

    // Under the mutex.
    static void endNow(RequestWatch::State* state, RequestWatch::End why)
    {
        // The first end wins, so a deadline after a cancel still reports Cancelled and sockets are
        // shut down once.
        if (state->end != RequestWatch::End::None)
            return;
        state->end = why;
        // Shutdown, not close: descriptors stay owned until the destructor, so their numbers
        // cannot be reused, while blocked reads and connects fail at once.
        for (const int socket : state->sockets)
            ::shutdown(socket, SHUT_RDWR);
    }

private:
    void endAtDeadlines()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            const auto now = RequestWatch::Clock::now();
            std::optional<RequestWatch::Clock::time_point> next;
            for (RequestWatch::State* state : watches_) {
                // Ended watches are skipped, so a passed deadline cannot become next and spin the
                // loop.
                if (!state->deadline || state->end != RequestWatch::End::None)
                    continue;
                if (*state->deadline <= now)
                    endNow(state, RequestWatch::End::Deadline);
                else if (!next || *state->deadline < *next)
                    next = state->deadline;
            }
            // The wait releases the lock; a wake from add or a spurious one just rescans.
            if (next)
                wake_.wait_until(lock, *next);
            else
                wake_.wait(lock);
        }
    }

    std::set<RequestWatch::State*> watches_;
    std::thread timer_;
    std::condition_variable wake_;
};

// Per thread, so each thread's Scope nesting is independent.
thread_local std::shared_ptr<RequestGroup> currentGroup;

} // namespace

RequestGroup::RequestGroup(std::shared_ptr<RequestGroup> parent) : parent_(std::move(parent)) {}

void RequestGroup::cancel()
{
    WatchRegistry& registry = WatchRegistry::instance();
    std::lock_guard lock(registry.mutex);
    cancelled_ = true;
    registry.endWithin(this);
}

bool RequestGroup::cancelled() const
{
    // A group counts as cancelled when it or any ancestor is.
    for (const RequestGroup* group = this; group; group = group->parent_.get()) {
        if (group->cancelled_)
            return true;
    }
    return false;
}

bool RequestGroup::within(const RequestGroup* other) const
{
    for (const RequestGroup* group = this; group; group = group->parent_.get()) {
        if (group == other)
            return true;
    }
    return false;
}

std::shared_ptr<RequestGroup> RequestGroup::current()
{
    return currentGroup;
}

// Each Scope saves the previous group and restores it on destruction, so scopes must end in
// reverse order.
RequestGroup::Scope::Scope(std::shared_ptr<RequestGroup> group) : previous_(std::move(currentGroup))
{
    currentGroup = std::move(group);
}

RequestGroup::Scope::~Scope()
{
    currentGroup = std::move(previous_);
}

RequestWatch::RequestWatch(std::optional<Clock::duration> limit, std::shared_ptr<RequestGroup> group)
    : state_(std::make_shared<State>())
{
    if (limit)
        state_->deadline = Clock::now() + *limit;
    state_->group = std::move(group);
    WatchRegistry& registry = WatchRegistry::instance();
    std::lock_guard lock(registry.mutex);
    registry.add(state_.get());
    // A cancel that came before the registration has set its flag by now; a later
    // one finds the watch registered.
    if (state_->group && state_->group->cancelled())
        WatchRegistry::endNow(state_.get(), End::Cancelled);
}

RequestWatch::~RequestWatch()
{
    WatchRegistry& registry = WatchRegistry::instance();
    std::lock_guard lock(registry.mutex);
    registry.remove(state_.get());
    // Set under the lock, so a hook running concurrently cannot duplicate a socket after these
    // closes.
    state_->over = true;
    for (const int socket : state_->sockets)
        ::close(socket);
}

std::function<void(int socket)> RequestWatch::socketHook()
{
    return [state = state_](int socket) {
        std::lock_guard lock(WatchRegistry::instance().mutex);
        // The duplicate lets the watch shut down and close its own descriptor whatever the caller
        // does with the original; a failed dup is ignored.
        const int duplicate = state->over ? -1 : ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (duplicate < 0)
            return;
        state->sockets.push_back(duplicate);
        // Shut down before its connect, the socket fails that connect at once.
        if (state->end != End::None)
            ::shutdown(duplicate, SHUT_RDWR);
    };
}

void RequestWatch::cancel()
{
    std::lock_guard lock(WatchRegistry::instance().mutex);
    WatchRegistry::endNow(state_.get(), End::Cancelled);
}

RequestWatch::End RequestWatch::end() const
{
    // The timer thread may set end concurrently, hence the lock.
    std::lock_guard lock(WatchRegistry::instance().mutex);
    return state_->end;
}

} // namespace helmkit
