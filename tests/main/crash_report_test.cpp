// A crash of the real program leaves a dump that the next start reports to the
// demo service and then deletes.

#include "program_fixture.h"
#include "support/demo_service.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using maintest::waitFor;

class CrashReport : public maintest::ProgramRun {
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        demo = std::make_unique<testsupport::DemoService>(home() / "demo");
        for (const char* host : {"ORVANE_CLIENT_API_URL", "ORVANE_SERVICE_URL", "ORVANE_UPDATE_URL", "ORVANE_IMAGE_URL"})
            hosts.push_back(std::make_unique<testsupport::ScopedEnv>(host, demo->base));
    }
    void TearDown() override
    {
        ProgramRun::TearDown();
        demo.reset();
    }

    // Starts the program and waits until its window is up (it listens for later copies).
    bool startProgram(helmkit::Process& process) const
    {
        return process.start(helmkit::utf8ToWide(ORVANE_PROGRAM)) && waitFor([this] { return fs::exists(instanceSocket()); });
    }
    fs::path dump() const { return dataDir() / "Orvane.dmp"; }
    bool feedbackFiled() const
    {
        std::error_code ec;
        return fs::directory_iterator(home() / "demo/feedback", ec) != fs::directory_iterator();
    }

    std::unique_ptr<testsupport::DemoService> demo;
    std::vector<std::unique_ptr<testsupport::ScopedEnv>> hosts;
};

TEST_F(CrashReport, DumpOfAKilledRunIsReportedAtTheNextStartAndDeleted)
{
    {
        helmkit::Process crashing;
        ASSERT_TRUE(startProgram(crashing));
        ::kill(crashing.pid(), SIGSEGV);
        ASSERT_TRUE(crashing.waitFor(20000));
    }
    ASSERT_TRUE(fs::exists(dump()));
    fs::remove(instanceSocket());

    helmkit::Process next;
    ASSERT_TRUE(startProgram(next));
    EXPECT_TRUE(waitFor([this] { return !fs::exists(dump()); })) << logText();
    EXPECT_TRUE(feedbackFiled());
    EXPECT_EQ(logLines("upload dump file success."), 1);
}

} // namespace
