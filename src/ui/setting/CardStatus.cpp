#include "ui/setting/CardStatus.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// Each status colour in a shade that reads on the window it is drawn on: the bright
// green and yellow only on a dark one, the grey lighter there.
QString colourRule(const QLabel* label, const char* onDark, const char* onLight)
{
    const bool darkWindow = label->palette().color(QPalette::Window).lightness() < 128;
    return QStringLiteral("color: %1;").arg(QLatin1String(darkWindow ? onDark : onLight));
}

} // namespace

void showCardStatus(QLabel* label, CardStatus status)
{
    switch (status) {
    case CardStatus::Installed:
        label->setText(QCoreApplication::translate("CardStatus", "已安装"));
        label->setStyleSheet(colourRule(label, "rgba(44, 247, 64, 0.9)", "#1f7a2e"));
        break;
    case CardStatus::NotInstalled:
        label->setText(QCoreApplication::translate("CardStatus", "未安装"));
        label->setStyleSheet(colourRule(label, "#9aa0a8", "rgb(105, 105, 120)"));
        break;
    case CardStatus::Installing:
        label->setText(QCoreApplication::translate("CardStatus", "下载中"));
        label->setStyleSheet(colourRule(label, "yellow", "#9a5b00"));
        break;
    }
}
