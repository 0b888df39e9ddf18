#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs action on the modal dialog as soon as the exec() that follows has shown it.
inline void onModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog is up";
        action(modal);
    });
}

// The close button of the dialog's title bar.
QAbstractButton* titleBarCloseButton(QWidget* dialog);
