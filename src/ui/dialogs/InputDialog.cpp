/*
 * Builds the prompt dialog and its two static helpers. getText adds a line edit to the form's
 * layout, and getRow adds a list there. Each helper hands execAndDelete a function that reads the
 * answer from the finished dialog, plus the value used when it was not confirmed. The first
 * showing sizes the dialog to its contents.
 */
#include "ui/dialogs/InputDialog.h"

#include "ui_InputDialog.h"

#include <widgetkit/PlainToolTip.h>

#include <QListWidget>

InputDialog::InputDialog(const QString& title, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::InputDialog)
{
    ui->setupUi(this);
    setWindowTitle(title.isEmpty() ? tr("提示") : title);
    initTitleBar(ui->wigTitleBar);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

InputDialog::~InputDialog()
{
    delete ui;
}

QString InputDialog::getText(QWidget* parent, const QString& title, const QString& label,
                             QLineEdit::EchoMode mode, const QString& text)
{
    auto* dialog = new InputDialog(title, parent);
    dialog->setText(label);
    // The edit is made here rather than in the form, so only text prompts carry one; otherwise
    // edit stays null.
    dialog->edit = new QLineEdit(dialog);
    dialog->edit->setObjectName(QStringLiteral("edtText"));
    dialog->ui->layout->addWidget(dialog->edit, 1);
    dialog->edit->setText(text);
    dialog->edit->setFocus(Qt::OtherFocusReason);
    dialog->edit->selectAll();
    dialog->edit->setEchoMode(mode);
    return execAndDelete(
        dialog,
        [](const InputDialog& done) {
            // Confirmed empty is told apart from not confirmed: empty, but not null.
            const QString typed = done.edit->text();
            return typed.isNull() ? QString(0, QChar()) : typed;
        },
        QString());
}

int InputDialog::getRow(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                        const QSize& size, const QStringList& toolTips)
{
    auto* dialog = new InputDialog(title, parent);
    dialog->setText(label);
    dialog->setItems(items, toolTips);
    // The default, invalid QSize leaves the size to the adjustSize in showEvent.
    if (size.isValid())
        dialog->setFixedSize(size);
    return execAndDelete(dialog, [](const InputDialog& done) { return done.currentRow(); }, -1);
}

void InputDialog::setText(const QString& label)
{
    ui->lblTip->setText(label);
}

void InputDialog::setItems(const QStringList& items, const QStringList& toolTips)
{
    // A second call reuses the list, so its entries are replaced rather than a second list being
    // added.
    if (list) {
        list->clear();
    } else {
        list = new QListWidget(this);
        list->setObjectName(QStringLiteral("lstItems"));
        // The list asks for the width of its longest entry; the first showing's
        // adjustSize() keeps the dialog within the screen.
        list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        ui->layout->addWidget(list, 1);
    }
    list->addItems(items);
    // Only rows present in both lists get a tip. For example, 3 items with 5 tips set rows 0 to 2,
    // and the last two tips are ignored.
    for (qsizetype row = 0; row < toolTips.size() && row < items.size(); ++row)
        list->item(static_cast<int>(row))->setToolTip(plainToolTip(toolTips[row]));
    // On an empty list no row becomes current, so currentRow answers -1.
    list->setCurrentRow(0);
}

int InputDialog::currentRow() const
{
    // A text prompt has no list, so its row is -1.
    return list ? list->currentRow() : -1;
}

void InputDialog::showEvent(QShowEvent* event)
{
    // Only the first showing resizes, so a dialog shown again keeps the size it had.
    if (firstShow) {
        firstShow = false;
        adjustSize();
    }
    BaseDialog::showEvent(event);
}
