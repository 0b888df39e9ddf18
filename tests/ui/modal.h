#pragma once

#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// Runs action once on the first modal window that inherits className (any modal
// window for nullptr) as soon as it is up while events are processed: the exec()
// that follows, or a request's local event loop before it. Gives up with the case
// failed, naming what it waited for, when none has come within the limit; a modal
// window that is up instead is closed then, so that an exec() waiting for an answer
// ends instead of holding the case forever. Ends silently once its case is over.
void onModalOfClass(const char* className, std::function<void(QWidget*)> action,
                    std::chrono::milliseconds limit = testsupport::kWaitLimit);

// The same for whichever modal window comes first.
inline void onModal(std::function<void(QWidget*)> action,
                    std::chrono::milliseconds limit = testsupport::kWaitLimit)
{
    onModalOfClass(nullptr, std::move(action), limit);
}

// The close button of the dialog's title bar.
QAbstractButton* titleBarCloseButton(QWidget* dialog);
