/*
 * Builds the list and search tile from its form and gives the shared tile code its download
 * button, cover label and name label.
 */
#include "ui/gameitem/GameItem.h"

#include "ui_GameItem.h"

GameItem::GameItem(QWidget* parent) : AbstractItem(parent), ui(new Ui::GameItem)
{
    ui->setupUi(this);
    // Only after setupUi, which creates the button; the constructor makes this one call, as
    // AbstractItem requires.
    setProgressButton(ui->btnDownload);
}

GameItem::~GameItem()
{
    delete ui;
}

void GameItem::setIconBackground(const QColor& color)
{
    ui->lbl->setBackgroundColor(color);
}

void GameItem::setIconSize(QSize size)
{
    ui->lbl->setPixmapSize(size);
}

QLabel* GameItem::nameLabel() const
{
    return ui->lblName;
}

QtFcLabel* GameItem::iconLabel() const
{
    return ui->lbl;
}
