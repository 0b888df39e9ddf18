#include "ui/basedialog/BaseDialog.h"

#include "ui/basedialog/TitleBarCtrlWidget.h"

#include <frameless/FramelessHelper.h>
#include <widgetkit/KeyboardFocus.h>
#include <widgetkit/QtElidedLabel.h>
#include <widgetkit/QtToast.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

BaseDialog::BaseDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    if (parent)
        setWindowModality(Qt::WindowModal);
    keyboardfocus::install();
}

BaseDialog::~BaseDialog() = default;

void BaseDialog::initTitleBar(QWidget* titleBar)
{
    auto* layout = new QHBoxLayout(titleBar);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* icon = new QLabel(titleBar);
    icon->setScaledContents(true);
    layout->addWidget(icon, 0, Qt::AlignLeft | Qt::AlignVCenter);

    // The title may name a game, as the picture viewer's does: plain text of any
    // length, cut to the bar.
    auto* title = new QtElidedLabel(titleBar);
    title->setText(windowTitle());
    layout->addWidget(title, 1, Qt::AlignLeft | Qt::AlignVCenter);

    auto* controls = new TitleBarCtrlWidget(this);
    controls->minButton()->setVisible(false);
    controls->maxButton()->setVisible(false);
    layout->addWidget(controls, 0, Qt::AlignRight | Qt::AlignTop);

    // Toasts on the dialog come below the title, which they would hide.
    QtToast::reserveTop(this, titleBar->height());

    framelessHelper = new FramelessHelper(this);
    framelessHelper->setDraggableMargins(3, 3, 3, 3);
    framelessHelper->setTitleBarHeight(titleBar->height());
    framelessHelper->addExcludeItem(icon);
    framelessHelper->addExcludeItem(title);
    framelessHelper->addExcludeItem(controls);
    framelessHelper->addExcludeItem(controls->closeButton());
}

void BaseDialog::showEvent(QShowEvent* event)
{
    if (centerOnFirstShow) {
        centerOnFirstShow = false;
        placeOnFirstShow();
    }
    QDialog::showEvent(event);
}

void BaseDialog::placeOnFirstShow()
{
    const QWidget* w = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = (w ? w : this)->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (screen)
        fitInto(area.size());
    if (w && w->isVisible()) {
        move(w->x() + (w->width() - width()) / 2, w->y() + (w->height() - height()) / 2);
    } else if (screen) {
        // No window on the screen to centre over (a dialog before the main window
        // shows, or one without a parent): the middle of the screen's free area.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    if (screen) {
        // Onto the free area, the top-left corner last so that the title stays on it.
        move(std::max(area.left(), std::min(x(), area.right() + 1 - width())),
             std::max(area.top(), std::min(y(), area.bottom() + 1 - height())));
    }
}

void BaseDialog::fitInto(const QSize& room)
{
    const auto exceeds = [&room](const QSize& size) { return size.width() > room.width() || size.height() > room.height(); };
    const QSize wanted = size();
    // A size the dialog was fixed at gives way to the room.
    if (exceeds(minimumSize()))
        setMinimumSize(minimumSize().boundedTo(room));
    if (layout())
        layout()->activate();
    // What the contents need, the room the dialog was fixed at included.
    const QSize least = minimumSizeHint().expandedTo(minimumSize());
    QSize shown = wanted;
    if (exceeds(least)) {
        if (const QScrollArea* scroll = scrollContents()) {
            // Room beside the contents for the scroll bar of the side that overflows.
            const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
            shown = shown.expandedTo(least + QSize(least.height() > room.height() ? bar : 0,
                                                   least.width() > room.width() ? bar : 0));
        }
    }
    resize(shown.boundedTo(room).expandedTo(minimumSize()));
}

QScrollArea* BaseDialog::scrollContents()
{
    auto* contents = findChild<QWidget*>(QStringLiteral("centralWidget"), Qt::FindDirectChildrenOnly);
    if (!contents || !layout())
        return nullptr;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollContents"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // it follows the focus of the contents
    delete layout()->replaceWidget(contents, scroll);
    scroll->setWidget(contents);
    // The dialog's background shows through, as it did behind the contents.
    scroll->viewport()->setAutoFillBackground(false);
    layout()->activate();
    return scroll;
}

void BaseDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
