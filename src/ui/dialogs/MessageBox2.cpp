#include "ui/dialogs/MessageBox2.h"

#include "ui_MessageBox2.h"

#include <widgetkit/BoundedText.h>
#include <widgetkit/BreakableText.h>

#include <QMetaEnum>
#include <QPushButton>

namespace {

// The button a question without a named default starts on: the first that declines,
// else the first that accepts; none when there is neither.
QPushButton* firstDefaultCandidate(QMessageBox* box)
{
    for (const QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::NoRole, QMessageBox::AcceptRole}) {
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == role)
                return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

} // namespace

MessageBox2::MessageBox2(QWidget* parent)
    : BaseDialog(parent), ui(new Ui::MessageBox)
{
    ui->setupUi(this);
}

MessageBox2::~MessageBox2()
{
    delete ui;
}

QMessageBox::StandardButton MessageBox2::exec(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    auto* dialog = new MessageBox2(parent);
    dialog->setWindowTitle(title);
    dialog->initTitleBar(dialog->ui->wigTitleBar);

    // Without a window type the message box is an ordinary child of the dialog. A
    // message may name a game, by a name of any length: it holds what a tool tip does.
    const QString message = breakableText(boundedText(text, kToolTipTextLimit));
    auto* box = new QMessageBox(icon, title, message, QMessageBox::NoButton, dialog, Qt::MSWindowsFixedSizeDialogHint);
    box->setTextFormat(Qt::PlainText);
    const QMessageBox::StandardButtons shown = buttons | defaultButton;
    for (uint value = QMessageBox::Ok; value <= QMessageBox::RestoreDefaults; value <<= 1) {
        const auto standard = QMessageBox::StandardButton(value);
        if (!shown.testFlag(standard))
            continue;
        QPushButton* button = box->addButton(standard);
        button->setObjectName(QStringLiteral("btn") + QMetaEnum::fromType<QMessageBox::StandardButtons>().valueToKey(value));
        button->setAutoDefault(false);
        if (box->defaultButton())
            continue;
        if (defaultButton != QMessageBox::NoButton && standard == defaultButton)
            box->setDefaultButton(button);
    }
    if (defaultButton == QMessageBox::NoButton)
        box->setDefaultButton(firstDefaultCandidate(box));
    connect(box, &QMessageBox::buttonClicked, dialog, &QDialog::accept);
    connect(box, &QDialog::finished, dialog, &QDialog::finished);
    dialog->ui->verticalLayout_3->addWidget(box);

    return execAndDelete(dialog, [box](const MessageBox2&) { return box->standardButton(box->clickedButton()); },
                         QMessageBox::NoButton);
}

bool MessageBox2::confirm(QWidget* parent, const QString& text)
{
    return exec(parent, tr("提示"), text, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QMessageBox::StandardButton MessageBox2::warning(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return exec(parent, title, text, QMessageBox::Warning, buttons, defaultButton);
}

void MessageBox2::retranslate()
{
    ui->retranslateUi(this);
}

void MessageBox2::showEvent(QShowEvent* event)
{
    if (firstShow) {
        firstShow = false;
        adjustSize();
        if (auto* box = findChild<QMessageBox*>()) {
            // The keyboard starts on the answer Enter gives, not on the title bar's
            // close button that comes first in the dialog.
            if (box->defaultButton())
                box->defaultButton()->setFocus(Qt::OtherFocusReason);
        }
    }
    BaseDialog::showEvent(event);
}
