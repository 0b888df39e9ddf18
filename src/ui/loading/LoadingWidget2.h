#pragma once

#include <QFrame>

#include <memory>

class QLabel;

// A half-transparent layer with a spinner and a text laid over a parent widget
// while work runs. It covers the parent, following its size, and stays until the
// pointer returned by show() is destroyed, which must happen before the parent goes.
// Each overlay is named "LoadingWidget2".
class LoadingWidget2 : public QFrame {
    Q_OBJECT
public:
    // parent must not be null: the overlay takes its size from it.
    explicit LoadingWidget2(QWidget* parent);

    // An empty text keeps "加载中".
    static std::unique_ptr<LoadingWidget2> show(QWidget* parent, const QString& text = QString());

    void setText(const QString& text);
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label;
};
