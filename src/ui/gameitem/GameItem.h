#pragma once

#include "ui/gameitem/AbstractItem.h"

namespace Ui {
class GameItem;
}

// The tile of the home page's lists and the search results: cover, name and the
// get/launch button.
class GameItem : public AbstractItem {
    Q_OBJECT

public:
    explicit GameItem(QWidget* parent = nullptr);
    ~GameItem() override;

    void setIconBackground(const QColor& color);
    // A fixed cover size inside the cover label.
    void setIconSize(QSize size);

    QLabel* nameLabel() const override;
    QtFcLabel* iconLabel() const override;

private:
    Ui::GameItem* ui;
};
