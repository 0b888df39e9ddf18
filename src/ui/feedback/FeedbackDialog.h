#pragma once

#include "ui/basedialog/BaseDialog.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <string>

class QLabel;

namespace Ui {
class FeedbackDialog;
}

// The problem report: a description of at most 200 characters, optional mobile and
// QQ numbers and up to three screenshots of at most 5 MiB each. Sending uploads the
// zipped tail of today's log and the screenshots, then posts the feedback with the
// addresses the uploads returned; a failed upload posts nothing.
//
// GUI thread only; the uploads block it behind a busy overlay. The screenshots are
// decoded for their tiles on the pool (pixmill/DecodePicture.h, at the tile's size),
// and a decoding still running when the dialog goes is given up.
class FeedbackDialog : public BaseDialog {
    Q_OBJECT

public:
    static constexpr int kMaxImages = 3;
    static constexpr int kMaxDescLength = 200;
    static constexpr qint64 kMaxImageBytes = 5242880;

    explicit FeedbackDialog(QWidget* parent);
    ~FeedbackDialog() override;

    bool eventFilter(QObject* obj, QEvent* event) override;
    void retranslate() override;

private slots:
    void on_edtDesc_textChanged();
    void on_btnOk_clicked();
    void onItemRemoved(int index);
    void onItemAdded();

private:
    QLabel* makeImageLabel(int index);
    QWidget* makeAddTile();
    // Shows the images in list order in the screenshot labels and the counter.
    void showImages();
    // Decodes the image at that place of the list for its label; the label shows the
    // picture once it is decoded (nothing for a file that is no picture it can show, or
    // one whose decoding would cost too much), unless the list changed meanwhile.
    void showImage(int index);
    // Uploads the zipped tail of today's log; its address lands in attach (stays empty
    // without a log). False when the upload failed. The copies made for it are removed.
    bool uploadLogTail(std::string& attach, const std::shared_ptr<std::string>& err);
    // Uploads the log tail and the screenshots and posts the feedback.
    void send(const QString& desc);

    Ui::FeedbackDialog* ui;
    QStringList images;
    QWidget* addTile = nullptr;
    QLabel* imageCountLabel = nullptr;
    QLabel* descCountLabel = nullptr;
    QList<QLabel*> imageLabels;
    // Set when the dialog goes: the decodings under way end.
    const std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
};
