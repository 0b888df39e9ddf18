/*
 * Wraps QApplication::notify in a try block, so an std::exception from any event delivery is
 * logged and toasted rather than escaping the event loop.
 */
#include "utils/OvApplication.h"

#include "utils/AppUtil2.h"
#include "utils/LibraryNotice.h"
#include "utils/SpdlogUtil.h"

#include <exception>
#include <typeinfo>

OvApplication::OvApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool OvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("{} left event {} of {} unhandled: {}", typeid(e).name(), static_cast<int>(event->type()),
                     receiver->metaObject()->className(), e.what());
        if (!LibraryNotice::report(e))
            AppUtil2::error(tr("操作失败，请稍后重试。"));
    }
    // Reached only after a caught exception.
    return false;
}
