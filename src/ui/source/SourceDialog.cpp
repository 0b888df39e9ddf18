/*
 * Fills the download confirmation once, in the constructor, from the service's answer and the
 * game's catalogue row, and keeps nothing from either afterwards. The only other action is the
 * disclaimer button, which picks a site page by the language setting and hands it to the browser.
 */
#include "ui/source/SourceDialog.h"

#include "ui/dialogs/LabelPicture.h"

#include "ui_SourceDialog.h"

#include "db/Game.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/apifox/DownloadUrl.h"

#include <helmkit/strings.h>

#include <QUrl>

#include <mutex>

namespace {

// The service's text without the words the dialog's line puts around it, trimmed.
QString withoutWords(std::string text, std::initializer_list<const char*> words)
{
    // Each word is removed wherever it appears, not only at the ends, so "来自X的分享" becomes "X"; the
    // trim then drops any spaces left around it.
    for (const char* word : words)
        text = helmkit::replaceAll(text, word, "");
    return QString::fromStdString(helmkit::trim(std::move(text)));
}

} // namespace

SourceDialog::SourceDialog(const apifox::DownloadUrl& url, const db::Game& game, QWidget* parent)
    : BaseDialog(parent)
    , ui(new Ui::SourceDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("搜索结果"));

    // The picture is loaded from the catalogue address built from the game's icon field and
    // cropped to the label.
    loadLabelPicture(ui->lblIco, catalogueImageUrl(game.icon), pixmill::Fit::Crop, 8);

    // The service's texts are shown as they stand, never as markup.
    ui->lblSharer->setText(tr("来自%1的分享").arg(withoutWords(url.source_data.share_name, {"来自", "的分享"})));
    ui->lblSize->setText(tr("大小：%1M").arg(QString::fromStdString(game.size)));
    ui->lblName->setText(QString::fromStdString(game.name));
    ui->lblSharerUrl->setText(tr("本次搜索结果由%1提供").arg(withoutWords(url.source_data.address, {"来源"})));
    initTitleBar(ui->wigTitleBar);
}

SourceDialog::~SourceDialog()
{
    delete ui;
}

void SourceDialog::on_btnStatement_clicked()
{
    bool english = false;
    // Lang is read under the config's mutex, which is held only for that read; without a loaded
    // config the non-English page is used.
    if (OvUtil::config) {
        std::lock_guard lock(OvUtil::config->mutex);
        english = OvUtil::config->Lang == 2;
    }
    const QString page = english ? QStringLiteral("/m/dutynew_en.html") : QStringLiteral("/m/dutynew.html");
    // openWebPage refuses anything but http(s) and then shows its error toast over this dialog.
    AppUtil2::openWebPage(QUrl(QStringLiteral(ORVANE_SITE_URL) + page), this);
}

void SourceDialog::retranslate()
{
    ui->retranslateUi(this);
}
