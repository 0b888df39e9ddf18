#pragma once

#include "ui/basedialog/IBaseWidget.h"

#include <QDialog>
#include <QPointer>

class FramelessHelper;
class QScrollArea;

// The frameless dialog every dialog of the program derives from. A subclass
// builds in this order: its form, setWindowTitle(tr(...)), initTitleBar with the
// form's "wigTitleBar" placeholder, then its own set-up. The title label copies
// the window title once, so a later title change does not reach it.
//
// The dialog is centred over its parent's window the first time it shows (in the
// screen's free area when that window is not on the screen, or there is no parent),
// shrunk to the screen's available area and moved onto that area with its title
// first, so its buttons stay in reach. A fixed size gives way to that area, and
// contents that cannot shrink to it (the form's "centralWidget") scroll below the
// title bar. It calls retranslate() when the language changes. Toasts on the dialog
// slide in below its title bar.
//
// Enter and Return press the push or tool button that has the keyboard focus, as
// Space does, so that Tab to "取消" and Enter cancels: the dialog's default button
// answers them only from the other widgets. That is the program's rule for every
// window (widgetkit/KeyboardFocus.h), put in place by the first dialog at the latest.
//
// A dialog with a parent is modal to the parent's window and the windows above it
// only: the tray icon, a window of its own on Linux desktops, stays usable while the
// dialog waits, so that its menu can still show the program or end it.
class BaseDialog : public QDialog, public IBaseWidget {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent);
    ~BaseDialog() override;

    void retranslate() override {}

protected:
    // Runs `dialog`, made with new, as a modal dialog and deletes it. Answers what
    // `read` takes from the dialog when it was accepted, otherwise `rejected`. Its
    // parent may be deleted while the dialog is open (a page rebuilt, the window
    // closed): the dialog goes with it and the answer is `rejected`.
    template <typename Dialog, typename Read, typename Answer>
    static Answer execAndDelete(Dialog* dialog, Read read, Answer rejected)
    {
        const QPointer<Dialog> alive(dialog);
        const bool accepted = dialog->QDialog::exec() == QDialog::Accepted;
        if (!alive)
            return rejected;
        Answer answer = accepted ? Answer(read(*dialog)) : rejected;
        delete dialog;
        return answer;
    }

    // Fills titleBar with an icon label, the title and the close button, and makes
    // the free part of it drag the dialog.
    void initTitleBar(QWidget* titleBar);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeOnFirstShow();
    void fitInto(const QSize& room);
    QScrollArea* scrollContents();

    FramelessHelper* framelessHelper = nullptr;
    bool centerOnFirstShow = true;
};
