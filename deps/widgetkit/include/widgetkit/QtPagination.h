#pragma once

#include <QString>
#include <QWidget>

#include <algorithm>

class QHBoxLayout;
class QToolButton;

// A pager of tool buttons: "<", the page numbers with "..." jumps of five pages, ">".
// With many pages it shows the first and last page, and pages around the current one.
class QtPagination : public QWidget {
    Q_OBJECT

public:
    explicit QtPagination(QWidget* parent = nullptr);

    int currentPage() const { return currentPage_; }
    // Items divided into pages, rounded up, counted in 64 bits and capped at the
    // largest int; 0 when the page size is 0 or less.
    int pageCount() const;

    // Stores the page (not clamped) and rebuilds; emits nothing.
    void setCurrentPage(int page);
    // These only store: the caller rebuilds afterwards. Any total is taken, a
    // negative one as 0.
    void setPageSize(int size) { pageSize_ = size; }
    void setTotal(qint64 total) { total_ = std::max<qint64>(total, 0); }

    // Recreates the page items for the current state.
    void rebuild();

    QSize sizeHint() const override;

signals:
    void sizeChanged();
    void currentChanged(int page);
    void changed(int page);
    void prevClicked(int page);
    void nextClicked(int page);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    enum FoldMode { AllPages = 1, NearStart = 2, Middle = 3, NearEnd = 4 };

    FoldMode foldMode() const;
    // The number of page items between the two arrow buttons.
    int itemCount(FoldMode mode) const;
    int buttonSize() const;
    QToolButton* makeButton();
    void labelItem(QToolButton* button, int position, int n, FoldMode mode);
    void labelArrow(QToolButton* button, const QString& icon, const QString& text);
    void refreshFoldTexts();
    void onPrevClicked();
    void onNextClicked();
    void onItemClicked();
    // Clamped to the pages there are (0 when there are none).
    void goTo(qint64 page);

    bool small_ = false;
    bool alwaysRaised_ = false;
    int pageSize_ = 10;
    QString prevText_ = QStringLiteral("<");
    QString nextText_ = QStringLiteral(">");
    QString prevIcon_;
    QString nextIcon_;
    qint64 total_ = 0;
    int pagerCount_ = 7;
    int currentPage_ = 1;
    bool hideOnSinglePage_ = false;
    QHBoxLayout* layout_;
    QToolButton* prevButton_;
    QToolButton* nextButton_;
    QToolButton* leftFold_ = nullptr;
    QToolButton* rightFold_ = nullptr;
};
