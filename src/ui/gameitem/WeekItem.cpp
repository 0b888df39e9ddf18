/*
 * Builds the weekly tile from its designer form and hands AbstractItem its name and icon labels.
 */
#include "ui/gameitem/WeekItem.h"

#include "ui_WeekItem.h"

WeekItem::WeekItem(QWidget* parent) : AbstractItem(parent), ui(new Ui::WeekItem)
{
    ui->setupUi(this);
}

WeekItem::~WeekItem()
{
    delete ui;
}

QLabel* WeekItem::nameLabel() const
{
    return ui->lblName;
}

QtFcLabel* WeekItem::iconLabel() const
{
    return ui->lbl;
}
