#pragma once

#include "ui/gameitem/AbstractItem.h"

namespace Ui {
class WeekItem;
}

// The tile of the home page's weekly list: tall cover and centred name, no button.
class WeekItem : public AbstractItem {
    Q_OBJECT

public:
    explicit WeekItem(QWidget* parent = nullptr);
    ~WeekItem() override;

    QLabel* nameLabel() const override;
    QtFcLabel* iconLabel() const override;

private:
    Ui::WeekItem* ui;
};
