/*
 * Builds the new-games tile from its form, rounding all four cover corners and handing its
 * download button to AbstractItem.
 */
#include "ui/gameitem/NewItem.h"

#include "ui_NewItem.h"

NewItem::NewItem(QWidget* parent) : AbstractItem(parent), ui(new Ui::NewItem)
{
    ui->setupUi(this);
    ui->lbl->setAllCornersRounded(true);
    setProgressButton(ui->btnDownload);
}

NewItem::~NewItem()
{
    delete ui;
}

void NewItem::setRating(int stars)
{
    // Repaints only on a changed count.
    ui->rating->setCount(stars);
}

QLabel* NewItem::nameLabel() const
{
    return ui->lblName;
}

QtFcLabel* NewItem::iconLabel() const
{
    return ui->lbl;
}
