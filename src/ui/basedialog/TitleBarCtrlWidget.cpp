/*
 * Builds the title bar's minimise, maximise and close buttons from the form and keeps them in step
 * with the window they sit in. One event filter sees every state change of that window, so the
 * maximise button's icon and tooltip follow maximising however it happened, and it swaps the close
 * icon on hover. shownMaximised records what the button shows, so updateMaxButton touches it only
 * on a real change.
 */
#include "ui/basedialog/TitleBarCtrlWidget.h"

#include "ui_TitleBarCtrlWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>

TitleBarCtrlWidget::TitleBarCtrlWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::TitleBarCtrlWidget)
{
    ui->setupUi(this);
    // A filter on the whole application sees the WindowStateChange events of the top-level window,
    // which a filter on this widget alone would not.
    QCoreApplication::instance()->installEventFilter(this);
    ui->btnClose->installEventFilter(this);
    ui->btnMin->setIcon(QIcon(":/icon/ic_min.svg"));
    ui->btnClose->setIcon(QIcon(":/icon/ic_close.svg"));
    ui->btnMax->setIcon(QIcon(":/icon/ic_max.svg"));
}

TitleBarCtrlWidget::~TitleBarCtrlWidget()
{
    delete ui;
}

QToolButton* TitleBarCtrlWidget::minButton() const
{
    return ui->btnMin;
}

QToolButton* TitleBarCtrlWidget::maxButton() const
{
    return ui->btnMax;
}

QToolButton* TitleBarCtrlWidget::closeButton() const
{
    return ui->btnClose;
}

void TitleBarCtrlWidget::on_btnClose_clicked()
{
    parentWidget()->window()->close();
}

void TitleBarCtrlWidget::on_btnMax_clicked()
{
    QWidget* w = parentWidget()->window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
}

void TitleBarCtrlWidget::on_btnMin_clicked()
{
    parentWidget()->window()->showMinimized();
}

void TitleBarCtrlWidget::updateMaxButton()
{
    const bool maximised = parentWidget()->window()->isMaximized();
    // An empty optional forces the first update.
    if (shownMaximised && *shownMaximised == maximised)
        return;
    shownMaximised = maximised;
    if (maximised) {
        ui->btnMax->setToolTip(tr("恢复"));
        ui->btnMax->setIcon(QIcon(":/icon/ic_restore.svg"));
    } else {
        ui->btnMax->setToolTip(tr("最大化"));
        ui->btnMax->setIcon(QIcon(":/icon/ic_max.svg"));
    }
}

bool TitleBarCtrlWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Only this strip's own window counts; state changes of other windows pass through.
        if (watched == parentWidget()->window())
            updateMaxButton();
        break;
    case QEvent::Enter:
        if (watched == ui->btnClose)
            ui->btnClose->setIcon(QIcon(":/icon/ic_close_hover.svg"));
        break;
    case QEvent::Leave:
        if (watched == ui->btnClose)
            ui->btnClose->setIcon(QIcon(":/icon/ic_close.svg"));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBarCtrlWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        shownMaximised.reset(); // the form's tooltip is the one of a window that is not maximised
        updateMaxButton();
    }
}
