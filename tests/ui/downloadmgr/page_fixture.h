#pragma once

#include "support/app_fixture.h"
#include "support/wait.h"

#include <cstdint>

namespace pagetest {

using testsupport::FlowRecorder;
using testsupport::waitFor;

// The program's application core (testsupport::AppTest) over the local demo service,
// signed in, with a recording stand-in for the main window, for the page tests.
class PageTest : public testsupport::AppTest {
protected:
    void SetUp() override;

    // A catalogue game's library row as the service describes it.
    static void storeGame(uint64_t id, bool installed);

    FlowRecorder* window = nullptr;
};

} // namespace pagetest
