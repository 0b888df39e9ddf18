#pragma once

#include "ui/basedialog/BaseDialog.h"

namespace Ui {
class SourceDialog;
}

namespace apifox {
struct DownloadUrl;
}

namespace db {
struct Game;
}

// The confirmation a get shows once the service answered with the download
// addresses: the game (icon, name, size), who shared the file and which site
// provided the search result, and a link to the download disclaimer. exec() gives
// Accepted for "下载" (the default button), Rejected for "取消", the close button
// or Escape. Keeps neither the answer nor the game. GUI thread only.
class SourceDialog : public BaseDialog {
    Q_OBJECT

public:
    SourceDialog(const apifox::DownloadUrl& url, const db::Game& game, QWidget* parent);
    ~SourceDialog() override;

    void retranslate() override;

private slots:
    // Opens the disclaimer page (English when the setting Lang is 2); stays open.
    void on_btnStatement_clicked();

private:
    Ui::SourceDialog* ui;
};
