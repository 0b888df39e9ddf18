// An exception that leaves an event handler or a slot is logged and the program
// goes on; the process runs on the program's own application object.

#include "utils/OvApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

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
    void SetUp() override
    {
        previous_ = spdlog::default_logger();
        auto logger = std::make_shared<spdlog::logger>("capture",
                                                       std::make_shared<spdlog::sinks::ostream_sink_mt>(log_));
        logger->set_pattern("%L|%v");
        spdlog::set_default_logger(logger);
    }

    void TearDown() override { spdlog::set_default_logger(previous_); }

    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> previous_;
};

TEST_P(EscapingException, IsLoggedAndTheEventLoopGoesOn)
{
    Throwing context;
    GetParam().raise(&context);
    bool later = false;
    QTimer::singleShot(0, &context, [&later] { later = true; });

    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(later);
    EXPECT_NE(log_.str().find("database disk image is malformed"), std::string::npos) << log_.str();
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
