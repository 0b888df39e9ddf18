/*
 * Counts the toast children of a widget after pending events are handled, so toasts that are still
 * queued exist before they are counted.
 */
#include "toast_count.h"

#include <widgetkit/QtToast.h>

#include <QCoreApplication>

namespace uitest {

int toastCount(const QWidget& widget)
{
    QCoreApplication::processEvents();
    return static_cast<int>(widget.findChildren<QtToast*>().size());
}

} // namespace uitest
