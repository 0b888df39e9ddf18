/*
 * Builds the side navigation: four page buttons in the bgItem group with ids 0 to 3, a fold button
 * that switches between a wide and a narrow layout and saves the choice to the config, and a
 * download count drawn on the download button. A click on a page button sets every button's icon
 * from its id, checked for the clicked one, and emits itemChanged with that id.
 */
#include "ui/mainwindow/LeftNavWidget.h"

#include "ui_LeftNavWidget.h"

#include "BuildInfo.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"

#include <QTimer>

#include <map>
#include <mutex>

namespace {

// The icon base of each page button; "_checked.svg" or ".svg" completes it.
const std::map<int, QString>& iconBases()
{
    // Keys are the bgItem ids set in init; a button with any other id keeps its icon.
    static const std::map<int, QString> bases{
        {0, ":/icon/ic_choiceness"},
        {1, ":/icon/ic_classify"},
        {2, ":/icon/ic_mygame"},
        {3, ":/icon/ic_download2"},
    };
    return bases;
}

constexpr int kFoldedWidth = 100;
constexpr int kUnfoldedWidth = 200;

} // namespace

LeftNavWidget::LeftNavWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LeftNavWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    init();
    if (OvUtil::downloadMgr)
        connect(OvUtil::downloadMgr, &DownloadMgr::itemsChanged, this, &LeftNavWidget::onDownloadItemsChanged);
    connect(ui->bgItem, &QButtonGroup::buttonClicked, this, &LeftNavWidget::onBgItemButtonClicked);
}

LeftNavWidget::~LeftNavWidget()
{
    delete ui;
}

void LeftNavWidget::init()
{
    ui->lblTitle->setText(trOV("奥凡模拟器"));
    ui->lblVersion->setText(QStringLiteral("v%1").arg(APP_VERSION));
    ui->lblIco->setPixmap(QPixmap(":/icon/orvane.png"));
    // Without a config the navigation starts unfolded, with theme 1.
    bool folded = false;
    int theme = 1;
    if (OvUtil::config) {
        std::lock_guard lock(OvUtil::config->mutex);
        folded = OvUtil::config->LeftNavFolded;
        theme = OvUtil::config->Theme;
    }
    // The saved fold state is applied in a later turn of the event loop, not during construction.
    QTimer::singleShot(0, this, [this, folded] { setFolded(folded); });

    const std::pair<QAbstractButton*, int> buttons[] = {
        {ui->btnChoiceness, 0}, {ui->btnClassify, 1}, {ui->btnMyGame, 2}, {ui->btnDownloadMgr, 3}};
    for (const auto& [button, id] : buttons) {
        ui->bgItem->setId(button, id);
        button->setIconSize(QSize(70, 40));
    }
    // Only the number shows: the dot itself is transparent.
    ui->btnDownloadMgr->dotColor = Qt::transparent;
    ui->btnDownloadMgr->setDotSize(QSize(24, 24));
    // Theme 1 gets the dark count text; any other theme gets the grey one.
    ui->btnDownloadMgr->textColor = QColor(theme == 1 ? "#35384D" : "#9B9B9B");
}

void LeftNavWidget::setCurrentIndex(int id)
{
    // click() emits buttonClicked, so icons and itemChanged follow as for a user's click; an id
    // with no button does nothing.
    if (QAbstractButton* button = ui->bgItem->button(id))
        button->click();
}

void LeftNavWidget::setFolded(bool folded)
{
    // Folded, the buttons show icons only: their names come as tool tips.
    for (QAbstractButton* button : ui->bgItem->buttons()) {
        static_cast<QToolButton*>(button)->setToolButtonStyle(folded ? Qt::ToolButtonIconOnly
                                                                     : Qt::ToolButtonTextBesideIcon);
        // Unfolded, the tool tip is cleared, since the text then shows beside the icon.
        button->setToolTip(folded ? button->text() : QString());
    }
    ui->lblTitle->setVisible(!folded);
    ui->lblVersion->setVisible(!folded);
    ui->tbFold->setIcon(QIcon(QStringLiteral(":/icon/ic_%1fold.svg").arg(folded ? "un" : "")));
    ui->tbFold->setToolTip(folded ? tr("展开") : tr("收起"));
    setFixedWidth(folded ? kFoldedWidth : kUnfoldedWidth);
}

void LeftNavWidget::on_tbFold_clicked()
{
    // The classify button's style tells the current state: text beside the icon means unfolded, so
    // this click folds.
    const bool fold = ui->btnClassify->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    setFolded(fold);
    if (!OvUtil::config)
        return;
    // Saved under the config's mutex, which init also takes to read it.
    std::lock_guard lock(OvUtil::config->mutex);
    OvUtil::config->LeftNavFolded = fold;
    OvUtil::config->save();
}

void LeftNavWidget::onDownloadItemsChanged(size_t num)
{
    // The button draws the count itself; update() repaints it with the new number.
    ui->btnDownloadMgr->count = static_cast<int>(num);
    ui->btnDownloadMgr->update();
}

void LeftNavWidget::onBgItemButtonClicked(QAbstractButton* btn)
{
    for (QAbstractButton* button : ui->bgItem->buttons()) {
        const auto base = iconBases().find(ui->bgItem->id(button));
        if (base == iconBases().end())
            continue;
        button->setIcon(QIcon((button == btn ? QStringLiteral("%1_checked.svg") : QStringLiteral("%1.svg"))
                                  .arg(base->second)));
    }
    emit itemChanged(ui->bgItem->id(btn));
}
