/*
 * Lets only the newest request of one kind count. A shared State holds that request's RequestGroup
 * and a serial, and every start or cancel bumps the serial. run keeps the serial it began with and
 * compares it after its wait to learn whether something newer superseded it.
 */
#include "utils/web/NewestRequest.h"

#include <helmkit/request_watch.h>

struct NewestRequest::State {
    std::shared_ptr<helmkit::RequestGroup> group;  // the newest request's, while it runs
    unsigned serial = 0;                            // counts the starts and cancels
};

NewestRequest::NewestRequest() : state_(std::make_shared<State>()) {}

NewestRequest::~NewestRequest()
{
    cancel();
}

std::optional<int> NewestRequest::run(const std::function<int()>& request)
{
    const std::shared_ptr<State> state = state_;  // outlives this object
    cancel();
    const unsigned serial = state->serial;
    auto group = std::make_shared<helmkit::RequestGroup>(helmkit::RequestGroup::current());
    state->group = group;
    int result = 0;
    {
        const helmkit::RequestGroup::Scope scope(std::move(group));
        result = request();
    }
    // Example: run A cancels (serial 0→1) and keeps 1. A nested run B cancels A's group (serial
    // 1→2), keeps 2 and finishes. A then sees 2 ≠ 1 and returns none.
    if (state->serial != serial)
        return std::nullopt;
    state->group.reset();
    return result;
}

void NewestRequest::cancel()
{
    if (state_->group)
        state_->group->cancel();
    state_->group.reset();
    ++state_->serial;
}
