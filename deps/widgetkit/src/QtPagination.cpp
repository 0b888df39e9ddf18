/*
 * A page navigator made of a row of tool buttons in layout_: a previous arrow, the page buttons
 * and a next arrow. rebuild derives everything from total_, pageSize_, currentPage_ and
 * pagerCount_. It picks a fold mode, grows or shrinks the buttons between the arrows, labels each
 * with a page number or a "..." fold that jumps pagerCount_ - 2 pages, checks the current page and
 * redoes the Tab order. onPrevClicked, onNextClicked and goTo clamp the page, rebuild and then
 * emit. Fold buttons read << or >> while the mouse is over them, refreshed on each mouse move.
 */
#include "widgetkit/QtPagination.h"

#include "widgetkit/KeyboardFocus.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// Button property: 0 for a page, -1 for the left fold, 1 for the right fold.
const char* const kBigStep = "PROP_BIG_STEP";
const QString kFold = QStringLiteral("...");

} // namespace

QtPagination::QtPagination(QWidget* parent)
    : QWidget(parent)
    , layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    setAttribute(Qt::WA_MouseTracking);

    prevButton_ = makeButton();
    nextButton_ = makeButton();
    connect(prevButton_, &QToolButton::clicked, this, &QtPagination::onPrevClicked);
    connect(nextButton_, &QToolButton::clicked, this, &QtPagination::onNextClicked);
    layout_->addWidget(prevButton_);
    layout_->addWidget(nextButton_);
    // A pager shown before its first rebuild (an empty list) still shows its arrows.
    labelArrow(prevButton_, prevIcon_, prevText_);
    labelArrow(nextButton_, nextIcon_, nextText_);
    prevButton_->setEnabled(false);
    nextButton_->setEnabled(false);
}

int QtPagination::pageCount() const
{
    // No page size means no pages, and no division by zero.
    if (pageSize_ <= 0)
        return 0;
    // Rounds up in 64 bits: 95 items at 10 per page give 10 pages. The result is capped at the
    // largest int.
    const qint64 pages = total_ / pageSize_ + (total_ % pageSize_ != 0 ? 1 : 0);
    return static_cast<int>(std::min<qint64>(pages, std::numeric_limits<int>::max()));
}

void QtPagination::setCurrentPage(int page)
{
    // Taken as given, with no clamping.
    currentPage_ = page;
    rebuild();
}

int QtPagination::buttonSize() const
{
    return small_ ? 24 : 32;
}

QToolButton* QtPagination::makeButton()
{
    auto* button = new QToolButton(this);
    // A square; page buttons are widened later in rebuild when their number needs it.
    button->setFixedSize(buttonSize(), buttonSize());
    button->setIconSize(QSize(buttonSize(), buttonSize()));
    return button;
}

QtPagination::FoldMode QtPagination::foldMode() const
{
    const int pages = pageCount();
    // With pagerCount_ 7 and 20 pages, current 1 to 4 is NearStart, 17 to 20 is NearEnd, the rest
    // Middle; 7 pages or fewer show all.
    if (pages <= pagerCount_)
        return AllPages;
    if (currentPage_ <= pagerCount_ / 2 + 1)
        return NearStart;
    if (currentPage_ >= pages - pagerCount_ / 2)
        return NearEnd;
    return Middle;
}

int QtPagination::itemCount(FoldMode mode) const
{
    switch (mode) {
    case AllPages:
        return pageCount();
    case Middle:
        // First page, left fold, pagerCount_ - 2 pages around the current one, right fold and last
        // page. With 7 that is 9 items: 1 … 8 9 10 11 12 … 20 for page 10.
        return pagerCount_ + 2;
    default:
        // Near the start: pages 1 to pagerCount_ - 1, a fold and the last page. Near the end: page
        // 1, a fold and the last pagerCount_ - 1 pages.
        return pagerCount_ + 1;
    }
}

void QtPagination::rebuild()
{
    leftFold_ = nullptr;
    rightFold_ = nullptr;
    const FoldMode mode = foldMode();
    const int n = itemCount(mode);

    // The arrows sit at both ends of the layout, so n page buttons make n + 2 items; new buttons
    // go right after the previous arrow.
    while (layout_->count() < n + 2) {
        QToolButton* item = makeButton();
        item->setCheckable(true);
        connect(item, &QToolButton::clicked, this, &QtPagination::onItemClicked);
        layout_->insertWidget(1, item);
    }
    while (layout_->count() > n + 2) {
        // The last page button, just before the next arrow.
        QLayoutItem* surplus = layout_->takeAt(layout_->count() - 2);
        // Later, as the button may be the one whose click runs this rebuild.
        surplus->widget()->hide();
        surplus->widget()->deleteLater();
        // Deletes only the layout item; the widget goes through deleteLater.
        delete surplus;
    }

    for (int i = 0; i <= n + 1; ++i) {
        auto* button = static_cast<QToolButton*>(layout_->itemAt(i)->widget());
        // Resets the role, so a button that was a fold is a page button again unless labelItem
        // marks it.
        button->setProperty(kBigStep, 0);
        if (i == 0)
            labelArrow(button, prevIcon_, prevText_);
        else if (i == n + 1)
            labelArrow(button, nextIcon_, nextText_);
        else
            labelItem(button, i, n, mode);
        // Square for short numbers, wider for a long one, so that every digit shows.
        if (i != 0 && i != n + 1)
            button->setFixedWidth(std::max(buttonSize(), button->sizeHint().width()));
        // The current page is checked by matching its label.
        button->setChecked(button->text() == QString::number(currentPage_));
        button->setAutoRaise(!alwaysRaised_);
    }

    // Tab goes through the buttons as they stand, from the pager's own place: the page
    // buttons are made after the window's form, and inserted between the arrows.
    QList<QWidget*> stops;
    for (int i = 0; i < layout_->count(); ++i)
        stops << layout_->itemAt(i)->widget();
    keyboardfocus::placeInTabOrder(this, stops);

    const int pages = pageCount();
    prevButton_->show();
    // Previous is disabled on page 1, next on the last page, and both when there are no pages.
    prevButton_->setEnabled(currentPage_ != 1 && pages >= 1);
    nextButton_->show();
    nextButton_->setEnabled(currentPage_ != pages && pages >= 1);

    // With hideOnSinglePage_, a pager with at most one page button hides itself.
    setVisible(!(hideOnSinglePage_ && n <= 1));
    // The folds were just reassigned, so their hover text is set at once.
    refreshFoldTexts();
}

void QtPagination::labelArrow(QToolButton* button, const QString& icon, const QString& text)
{
    if (icon.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
        button->setIcon(QIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

void QtPagination::labelItem(QToolButton* button, int position, int n, FoldMode mode)
{
    const int pages = pageCount();
    const int half = pagerCount_ / 2;
    int page = position;
    if (position == 1) {
        page = 1;
    } else if ((mode == Middle || mode == NearEnd) && position == 2) {
        leftFold_ = button;
        button->setProperty(kBigStep, -1);
        button->setText(kFold);
        return;
    } else if ((mode == NearStart || mode == Middle) && position == n - 1) {
        rightFold_ = button;
        button->setProperty(kBigStep, 1);
        button->setText(kFold);
        return;
    } else if ((mode == NearStart || mode == Middle) && position == n) {
        page = pages;
    } else if (mode == Middle) {
        // The small offset first: the current page may be near the largest int.
        page = currentPage_ + (position - half - 2);
    } else if (mode == NearEnd) {
        // Near the end with pagerCount_ 7 and 20 pages, positions 3 to 8 show pages 15 to 20.
        page = pages - (pagerCount_ + 1 - position);
    }
    button->setText(QString::number(page));
}

void QtPagination::mouseMoveEvent(QMouseEvent* event)
{
    refreshFoldTexts();
    QWidget::mouseMoveEvent(event);
}

void QtPagination::refreshFoldTexts()
{
    if (leftFold_)
        leftFold_->setText(leftFold_->underMouse() ? QStringLiteral("<<") : kFold);
    if (rightFold_)
        rightFold_->setText(rightFold_->underMouse() ? QStringLiteral(">>") : kFold);
}

void QtPagination::onPrevClicked()
{
    // Computed in 64 bits and never below 1.
    currentPage_ = static_cast<int>(std::max<qint64>(qint64(currentPage_) - 1, 1));
    rebuild();
    emit currentChanged(currentPage_);
    emit prevClicked(currentPage_);
    emit changed(currentPage_);
}

void QtPagination::onNextClicked()
{
    // Never past the last page; with no pages this gives 0.
    currentPage_ = static_cast<int>(std::min<qint64>(qint64(currentPage_) + 1, pageCount()));
    rebuild();
    emit currentChanged(currentPage_);
    emit nextClicked(currentPage_);
    emit changed(currentPage_);
}

void QtPagination::onItemClicked()
{
    auto* item = qobject_cast<QToolButton*>(sender());
    const int step = item->property(kBigStep).toInt();
    // A fold moves pagerCount_ - 2 pages: with 7, the left fold on page 10 goes to page 5. A page
    // button's label is parsed, and goTo clamps it.
    goTo(step != 0 ? qint64(currentPage_) + step * (pagerCount_ - 2) : item->text().toLongLong());
}

void QtPagination::goTo(qint64 page)
{
    // Clamped to 1 to pageCount(); with no pages, the min makes it 0.
    currentPage_ = static_cast<int>(std::min<qint64>(std::max<qint64>(page, 1), pageCount()));
    rebuild();
    emit currentChanged(currentPage_);
    emit changed(currentPage_);
}

QSize QtPagination::sizeHint() const
{
    const int n = itemCount(foldMode());
    // n square buttons with 4 px between them: 9 buttons at 32 px make 9 * 36 - 4 = 320.
    return QSize((buttonSize() + 4) * n - 4, buttonSize());
}
