#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The short notification that slides in at the top centre of its parent, stays three
// seconds and slides out again. A message wider than the parent wraps onto up to three
// lines as wide as the parent allows, so that the end of a failure (its reason, a path)
// is read too; what still does not fit is cut with "…". Toasts shown while others of the same parent are still up
// stand below them, so that none covers another; each leaves on its own timing and
// the others stay where they are. Only the GUI thread creates toasts.
// Each toast is named "QtToast" and offers its whole message as the property "text".
class QtToast : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    enum ToastType { Info = 0, Success = 1, Warning = 2, Error = 3 };

    struct ToastStyle {
        QColor border;
        QColor fill;
        QColor text;
        QString icon;
    };

    // theme is the Theme setting as stored: 2 selects the dark look, any other value the light one.
    QtToast(const QString& text, int type, int theme, QWidget* parent);
    ~QtToast() override;

    // Each creates a toast of its kind as a child of parent (which must not be null) and
    // starts it; the toast deletes itself when it has run.
    static void showInfo(QWidget* parent, const QString& text, int theme);
    static void showSuccess(QWidget* parent, const QString& text, int theme);
    static void showWarning(QWidget* parent, const QString& text, int theme);
    static void showError(QWidget* parent, const QString& text, int theme);

    // Toasts on parent slide in below its top `height` pixels (a title band of its
    // own) instead of over them.
    static void reserveTop(QWidget* parent, int height);

    void showAnimated();
    const QString& text() const { return text_; }
    // The message as shown once the toast is up: its lines joined by line feeds.
    const QString& shownText() const { return shownText_; }

    static const ToastStyle& style(int type, int theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void start(QWidget* parent, const QString& text, int type, int theme);
    QFont textFont() const;
    // Where this toast comes to rest: below the toasts of its parent that are
    // shown and not yet leaving, at the top when there are none or no room is left.
    int freeTop() const;

    QString text_;
    QString shownText_; // the start of text_ (boundedText), wrapped to the parent's width when it is shown
    int type_;
    int duration_ = 3000;
    int theme_;
    int restY_ = -1;       // set when the toast is shown
    bool leaving_ = false; // sliding out
};
