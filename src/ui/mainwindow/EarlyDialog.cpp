#include "ui/mainwindow/EarlyDialog.h"

#include <QDialog>
#include <QEventLoop>

namespace {

constexpr int kNoExitAsked = -1;

} // namespace

int execBeforeEventLoop(QDialog& dialog)
{
    QEventLoop loop;
    // An exit asked for while the dialog ran has ended this loop already with its
    // code; closing the dialog afterwards must not replace that code.
    QObject::connect(&dialog, &QDialog::finished, &loop, [&loop] {
        if (loop.isRunning())
            loop.exit(kNoExitAsked);
    });
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    return loop.exec();
}
