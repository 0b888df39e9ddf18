#pragma once

namespace testsupport {

// Runs the application's main event loop until nothing asks it to end any more: the
// calls still queued for the GUI thread run, and an end asked for outside the main
// loop (QCoreApplication::exit, or a restart request queued for the main loop) is
// used up. Until then Qt ends every event loop of a later case at once.
void runMainLoopUntilNothingAsksToEnd();

} // namespace testsupport
