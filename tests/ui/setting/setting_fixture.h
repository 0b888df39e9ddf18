#pragma once

#include "../modal.h"
#include "../toast_count.h"

#include "support/app_fixture.h"
#include "support/wait.h"

#include <QMessageBox>

class QWidget;

namespace settingtest {

// Answers the question that the next exec() shows with that button.
void answerQuestion(QMessageBox::StandardButton answer);

// The child of the widget with that object name and type; fails the test when missing.
template <typename T>
T* child(const QWidget& widget, const char* name)
{
    T* found = widget.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace settingtest
