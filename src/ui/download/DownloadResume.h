#pragma once

#include <cstdint>
#include <vector>

// Starts paused or failed downloads again, each on its own task and its own item,
// whatever other tasks of the same game the list holds. A game task restored from an
// earlier run has no addresses yet: they are asked for and filled into that task's
// item first, one task after another while a local event loop waits, and a task whose
// addresses cannot be had is not started and the user is told why. A request the
// service does not answer ends the asking: the tasks after it stay as they are. The
// tasks that need no request start at once, together. GUI thread.
namespace downloadresume {

// A download to start again: its task, and the kind and id of what its row gets.
struct Resumed {
    int64_t taskId = 0;
    int itemType = 0;
    int dbId = 0;
};

void resume(const std::vector<Resumed>& downloads);

} // namespace downloadresume
