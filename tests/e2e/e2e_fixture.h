#pragma once

#include "orvane_driver.h"
#include "x11_input.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

// What the end-to-end tests share: the demo service in a folder of its own, the
// screenshot folder, and the questions every flow asks of the automation socket.
namespace e2e {

inline std::filesystem::path screenshotFolder()
{
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "e2e-screenshots";
}

inline bool hasWindowTitled(const QJsonObject& answer, const QString& title)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["title"].toString() == title)
            return true;
    }
    return false;
}

inline bool isVisible(const QJsonObject& widget)
{
    return widget["visible"].toBool();
}

// The last line of a text (a log), the line breaks at its end left out.
inline std::string lastLineOf(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVANE_TEST_WM_PID"))
            GTEST_SKIP() << "needs an X server with a window manager (run through run_with_openbox.sh)";
        ASSERT_TRUE(x11input::waitForWindowManager()) << "openbox did not start";
        ASSERT_FALSE(service.base.empty()) << "the demo service did not start";
    }

    // Waits for the home page and lets the demo service's update offer (5 s after the
    // start) come and go, so that no dialog stands in front of the next step.
    static bool reachHomeWithoutOffer(OrvaneProgram& orvane)
    {
        if (!isVisible(orvane.waitFor("widget pageFeatured", isVisible)))
            return false;
        if (isVisible(orvane.waitFor("widget UpdateDialog", isVisible)))
            orvane.request("click btnCancel");
        return true;
    }

    testsupport::TempDir dir;
    testsupport::DemoService service{dir / "demo"};
};

} // namespace e2e
