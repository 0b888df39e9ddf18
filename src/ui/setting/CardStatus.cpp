#include "ui/setting/CardStatus.h"

#include <QCoreApplication>
#include <QLabel>

void showCardStatus(QLabel* label, CardStatus status)
{
    switch (status) {
    case CardStatus::Installed:
        label->setText(QCoreApplication::translate("CardStatus", "已安装"));
        label->setStyleSheet(" color: rgba(44, 247, 64, 0.9);");
        break;
    case CardStatus::NotInstalled:
        label->setText(QCoreApplication::translate("CardStatus", "未安装"));
        label->setStyleSheet("color: rgb(105, 105, 120);");
        break;
    case CardStatus::Installing:
        label->setText(QCoreApplication::translate("CardStatus", "下载中"));
        label->setStyleSheet(" color: yellow;");
        break;
    }
}
