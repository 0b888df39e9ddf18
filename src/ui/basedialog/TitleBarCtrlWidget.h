#pragma once

#include <QWidget>

#include <optional>

class QToolButton;

namespace Ui {
class TitleBarCtrlWidget;
}

// The minimise, maximise and close buttons at the right end of a title bar. They
// act on the window the strip sits in; the maximise button follows that window's
// state, whatever changed it.
class TitleBarCtrlWidget : public QWidget {
    Q_OBJECT
public:
    explicit TitleBarCtrlWidget(QWidget* parent);
    ~TitleBarCtrlWidget() override;

    QToolButton* minButton() const;
    QToolButton* maxButton() const;
    QToolButton* closeButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnClose_clicked();
    void on_btnMax_clicked();
    void on_btnMin_clicked();

private:
    void updateMaxButton();

    Ui::TitleBarCtrlWidget* ui;
    std::optional<bool> shownMaximised; // what the maximise button shows, once set
};
