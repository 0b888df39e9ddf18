// An exception that leaves an event handler or a slot is logged and the program
// goes on; the process runs on the program's own application object.

#include "utils/OvApplication.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Throws for user events only, and hands every other event to QObject.
class Throwing : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("database disk image is malformed");
        return QObject::event(event);
    }
};

struct EscapeCase {
    const char* name;
    std::function<void(QObject* context)> raise;
};

class EscapingException : public ::testing::TestWithParam<EscapeCase> {
protected:
    testsupport::LogCapture log_{"%L|%v"};
};

TEST_P(EscapingException, IsLoggedAndTheEventLoopGoesOn)
{
    Throwing context;
    GetParam().raise(&context);
    bool later = false;
    // Queued behind the throwing work; later stays false if the exception stopped the event loop.
    QTimer::singleShot(0, &context, [&later] { later = true; });

    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(later);
    EXPECT_NE(log_.text().find("database disk image is malformed"), std::string::npos) << log_.text();
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, EscapingException,
    ::testing::Values(
        EscapeCase{"EventHandler", [](QObject* context) { QCoreApplication::postEvent(context, new QEvent(QEvent::User)); }},
        EscapeCase{"QueuedSlot", [](QObject* context) {
                       QTimer::singleShot(0, context, [] { throw std::runtime_error("database disk image is malformed"); });
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed before the tests run, so every test goes through its exception handling.
    OvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
