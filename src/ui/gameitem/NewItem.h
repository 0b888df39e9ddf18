#pragma once

#include "ui/gameitem/AbstractItem.h"

namespace Ui {
class NewItem;
}

// The tile of the home page's new games: small rounded cover, name, stars and the
// get/launch button.
class NewItem : public AbstractItem {
    Q_OBJECT

public:
    explicit NewItem(QWidget* parent = nullptr);
    ~NewItem() override;

    void setRating(int stars);

    QLabel* nameLabel() const override;
    QtFcLabel* iconLabel() const override;

private:
    Ui::NewItem* ui;
};
