#pragma once

#include <functional>
#include <memory>
#include <optional>

// Requests of one kind of which only the newest counts: a page's search, the game
// information asked for, the update check. Starting one cancels the one still under
// way, whose connection ends at once, and the older caller learns that it was
// superseded, so that its end says nothing and changes nothing. The requests wait on
// the calling thread, the newer in a loop nested in the older's wait. GUI thread.
class NewestRequest {
public:
    NewestRequest();
    // Cancels the request still under way: nobody waits for its end any more.
    ~NewestRequest();
    NewestRequest(const NewestRequest&) = delete;
    NewestRequest& operator=(const NewestRequest&) = delete;

    // Runs `request`, which makes the waiting requests of one go, as the newest: its
    // result, or none when a newer one started, or cancel() came, before it ended.
    // The object may be destroyed while `request` waits; none then.
    std::optional<int> run(const std::function<int()>& request);

    // Cancels the request under way, whose end then says nothing.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};
