#pragma once

class QWidget;

namespace uitest {

// The toasts shown on the widget and still running (events are processed first).
int toastCount(const QWidget& widget);

} // namespace uitest
