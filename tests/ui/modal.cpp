#include "modal.h"

#include "ui/basedialog/TitleBarCtrlWidget.h"

#include <QToolButton>

QAbstractButton* titleBarCloseButton(QWidget* dialog)
{
    auto* strip = dialog->findChild<TitleBarCtrlWidget*>();
    return strip ? strip->closeButton() : nullptr;
}
