#pragma once

#include <QListWidget>

// A list widget whose vertical mouse wheel scrolls it horizontally, for lists laid out
// in one row.
class QtListWidget2 : public QListWidget {
    Q_OBJECT

public:
    explicit QtListWidget2(QWidget* parent = nullptr);

    bool horizontalWheel = true;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
