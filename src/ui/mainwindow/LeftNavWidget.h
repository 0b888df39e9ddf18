#pragma once

#include <QWidget>

#include <cstddef>

class QAbstractButton;

namespace Ui {
class LeftNavWidget;
}

// The navigation column of the main window: logo, name and version, one checkable
// button per page (0 home, 1 classified search, 2 my games, 3 downloads) with a
// count badge on the download button, and a button that folds the column to icons
// only. The column scrolls once the window is shorter than it (a small screen, a
// large scale), so every button stays in reach and the window never has to be taller
// than the screen. It only reports the page chosen; the main window switches its
// stack. GUI thread only.
class LeftNavWidget : public QWidget {
    Q_OBJECT

public:
    explicit LeftNavWidget(QWidget* parent = nullptr);
    ~LeftNavWidget() override;

    // Clicks the page button with that id (0 to 3) as the user would.
    void setCurrentIndex(int id);
    // Icons only (width 100) or text beside the icons (width 200).
    void setFolded(bool folded);

signals:
    // The id of the page button just clicked, also when that page is shown already.
    void itemChanged(int index);

public slots:
    void on_tbFold_clicked();
    // The badge count of the download button: the tasks still to do.
    void onDownloadItemsChanged(size_t num);
    void onBgItemButtonClicked(QAbstractButton* btn);

private:
    void init();

    Ui::LeftNavWidget* ui;
};
