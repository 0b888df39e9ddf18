#pragma once

// Ends requests of an HTTP client early: each at its deadline, and together when
// the group they run in is cancelled. The client's own time-outs bound each connect,
// read and write; a watch bounds the whole request, however slowly the other side
// answers, and lets a window that goes, or a wait that was given up, end the
// requests nobody waits for any more.
//
// A watched client hands the watch each socket it opens (through its socket-options
// hook, before the connect) and the watch keeps a duplicate of it. Ending the
// request shuts the socket down through that duplicate, which wakes the client at
// once wherever it waits (connect, TLS handshake, read, write) and makes its next
// step fail; the client then returns its own error, which the caller replaces with
// the reason the watch gives. The duplicate belongs to the watch, so an end never
// reaches a descriptor that the client has closed and the system has reused.
//
// Threads: a watch is made, used and destroyed by the thread that sends the
// request; cancel(), RequestGroup::cancel() and the deadlines (one timer thread for
// the process, started with the first watch that has a deadline) end it from any
// thread. Nothing here throws; a socket that cannot be duplicated (no descriptor
// left) goes unwatched.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace helmkit {

// Requests that end together: those of the start-up chain, or of a job whose
// caller stopped waiting. A request belongs to the group in force on the thread
// that sends it (RequestGroup::Scope) and to that group's parents.
class RequestGroup {
public:
    explicit RequestGroup(std::shared_ptr<RequestGroup> parent = nullptr);
    RequestGroup(const RequestGroup&) = delete;
    RequestGroup& operator=(const RequestGroup&) = delete;

    // Ends the running requests of the group (and of its subgroups) at once and
    // makes the later ones end before they reach the network. Does not wait for
    // them; any thread.
    void cancel();
    // True once this group or one of its parents was cancelled.
    bool cancelled() const;
    // True when this group is `other` or lies under it.
    bool within(const RequestGroup* other) const;

    // The group in force on the calling thread; null outside every Scope.
    static std::shared_ptr<RequestGroup> current();

    // Puts the group in force on the calling thread while it lives; the previous one
    // comes back after it.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<RequestGroup> group);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<RequestGroup> previous_;
    };

private:
    const std::shared_ptr<RequestGroup> parent_;
    std::atomic<bool> cancelled_{false};  // set under the watches' registry lock
};

// One request, watched from the construction to the destruction of the object (a
// request that follows redirects opens a socket for each hop; all are watched).
class RequestWatch {
public:
    using Clock = std::chrono::steady_clock;

    enum class End {
        None,       // still running, or ended on its own
        Deadline,   // the limit passed
        Cancelled,  // cancel() or the group's cancel
    };

    // `limit` counts from now; none: no deadline. `group`: whose cancel ends the
    // request; none: only cancel() does. A group already cancelled ends it at once.
    RequestWatch(std::optional<Clock::duration> limit, std::shared_ptr<RequestGroup> group);
    ~RequestWatch();
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    // For the client's set_socket_options: watches every socket the client opens
    // while the watch lives (a client kept longer opens unwatched ones).
    std::function<void(int socket)> socketHook();

    // Ends the request now and every socket opened for it later.
    void cancel();

    // Why the request was ended; None while it was not.
    End end() const;

    // What the watch shares with the hook, the group's cancel and the deadlines
    // (request_watch.cpp).
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace helmkit
