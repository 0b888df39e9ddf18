/*
 * Builds the feedback dialog and runs its sending. The constructor puts a character counter inside
 * the description box, one hidden label per allowed picture (each with a remove button) and a tile
 * that adds pictures. The chosen files live in images, and showImages brings the labels and the
 * counter in line with that list after each add or remove. Each shown picture is decoded on a
 * thread pool and handed back to the GUI thread through a queued call. On OK, send uploads the log
 * tail, then the pictures, then posts the feedback, stopping with a warning at the first failed
 * upload.
 */
#include "ui/feedback/FeedbackDialog.h"

#include "ui/dialogs/FileChooser.h"
#include "ui/loading/LoadingWidget2.h"
#include "utils/AppUtil2.h"
#include "utils/BlankText.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/ZipUtil.h"
#include "utils/web/OvHttp.h"

#include "ui_FeedbackDialog.h"

#include <helmkit/files.h>
#include <helmkit/input_file.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <pixmill/DecodePicture.h>
#include <widgetkit/KeyboardFocus.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

FeedbackDialog::FeedbackDialog(QWidget* parent) : BaseDialog(parent), ui(new Ui::FeedbackDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("意见反馈"));
    initTitleBar(ui->wigTitleBar);

    // The counter sits in a layout set on the description box itself, pinned to its bottom-right
    // corner, so it lies over the text area; on_edtDesc_textChanged keeps it current.
    descCountLabel = new QLabel(QStringLiteral("0/%1").arg(kMaxDescLength), ui->edtDesc);
    descCountLabel->setFixedSize(100, 20);
    descCountLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    auto* descLayout = new QVBoxLayout(ui->edtDesc);
    descLayout->setContentsMargins(0, 0, 0, 0);
    descLayout->addWidget(descCountLabel, 0, Qt::AlignRight | Qt::AlignBottom);

    auto* row = new QHBoxLayout(ui->wigAttachments);
    row->setSpacing(9);
    row->setContentsMargins(0, 0, 0, 0);
    // The labels are made once and hidden; showImages shows as many as images holds, so a label is
    // reused rather than made for each picture.
    for (int i = 0; i < kMaxImages; ++i) {
        imageLabels.append(makeImageLabel(i));
        row->addWidget(imageLabels.back(), 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    addTile = makeAddTile();
    // The add tile goes last with stretch 1, so it takes the rest of the row and sits right after
    // the visible pictures.
    row->addWidget(addTile, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The pictures and the tile that adds one lie below the description: Tab reaches
    // them after it, as they read.
    QList<QWidget*> attachmentStops;
    for (QLabel* label : std::as_const(imageLabels))
        attachmentStops << label->findChild<QToolButton*>();
    attachmentStops << addTile;
    keyboardfocus::placeInTabOrder(ui->edtDesc, attachmentStops);

    // Only digits can be typed: 5 to 11 for the QQ number, exactly 11 for the mobile number; a
    // shorter entry still counts as a partial match, which the field may hold.
    ui->edtQQ->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{5,11}"), ui->edtQQ));
    ui->edtPhone->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{11}"), ui->edtPhone));
}

FeedbackDialog::~FeedbackDialog()
{
    // Raised before the form goes, so decodings still running on the pool see it through their
    // cancel check; the flag is shared, so they can still read it after the dialog is gone.
    closed->store(true);
    delete ui;
}

void FeedbackDialog::retranslate()
{
    ui->retranslateUi(this);
}

QLabel* FeedbackDialog::makeImageLabel(int index)
{
    auto* label = new QLabel(ui->wigAttachments);
    label->setObjectName(QStringLiteral("lblItem%1").arg(index + 1));
    label->setFixedSize(100, 100);
    label->setScaledContents(true);
    // The ID selector matches only this label, so its remove button does not get the border.
    label->setStyleSheet(QStringLiteral("#%1 { border: 1px solid rgba(255, 255, 255, 0.2); }").arg(label->objectName()));
    auto* remove = new QToolButton(label);
    remove->setIcon(QIcon(":/icon/ic_remove_dark.svg"));
    remove->setIconSize(QSize(18, 18));
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 2, 2, 0);
    layout->addWidget(remove, 0, Qt::AlignRight | Qt::AlignTop);
    // The index is captured by value: label k always removes the k-th file, which matches because
    // showImages fills the labels in list order.
    connect(remove, &QToolButton::clicked, this, [this, index] { onItemRemoved(index); });
    label->hide();
    return label;
}

QWidget* FeedbackDialog::makeAddTile()
{
    auto* tile = new QWidget(ui->wigAttachments);
    tile->setObjectName("updater");
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setFixedSize(100, 100);
    // A Tab stop, opened by Enter or Space as a button is; its dashed edge and its
    // focus ring come from the theme.
    tile->setFocusPolicy(Qt::StrongFocus);
    // A plain QWidget has no clicked signal, so the dialog catches the tile's presses and
    // activation keys in eventFilter.
    tile->installEventFilter(this);

    auto* add = new QLabel(tile);
    add->setObjectName("lblAdd");
    add->setFixedSize(60, 60);
    add->setScaledContents(true);
    add->setPixmap(QPixmap(":/icon/ic_add_24px.svg"));
    imageCountLabel = new QLabel(QStringLiteral("0/%1").arg(kMaxImages), tile);
    auto* layout = new QVBoxLayout(tile);
    layout->addWidget(add, 1, Qt::AlignCenter);
    layout->addWidget(imageCountLabel, 0, Qt::AlignCenter);
    return tile;
}

bool FeedbackDialog::eventFilter(QObject* obj, QEvent* event)
{
    // A press opens the chooser and still goes on to the base filter; an activation key is
    // consumed so that it goes no further.
    if (obj == addTile && event->type() == QEvent::MouseButtonPress)
        onItemAdded();
    if (obj == addTile && event->type() == QEvent::KeyPress && keyboardfocus::isActivation(*static_cast<QKeyEvent*>(event))) {
        onItemAdded();
        return true;
    }
    return BaseDialog::eventFilter(obj, event);
}

void FeedbackDialog::showImages()
{
    // Each visible label is decoded again, since a removal moves the later files to earlier
    // labels; labels past the count are hidden.
    for (int k = 0; k < imageLabels.size(); ++k) {
        if (k < images.size())
            showImage(k);
        imageLabels[k]->setVisible(k < images.size());
    }
    imageCountLabel->setText(QStringLiteral("%1/%2").arg(images.size()).arg(kMaxImages));
}

void FeedbackDialog::showImage(int index)
{
    QLabel* label = imageLabels[index];
    // Cleared first, so the label shows nothing rather than its previous file while the decoding
    // runs.
    label->setPixmap(QPixmap());
    const QString file = images[index];
    const pixmill::PictureShape shape{label->size(), label->devicePixelRatioF(), 0, pixmill::Fit::Stretch};
    QPointer<FeedbackDialog> self(this);
    QThreadPool* pool = OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance();
    pool->start([self, closed = closed, index, file, shape] {
        // The closed flag is the decoding's cancel check, so it can end early once the dialog is
        // destroyed.
        pixmill::DecodedPicture made = pixmill::decodePicture(file, shape, [closed] { return closed->load(); });
        if (made.end == pixmill::DecodeEnd::Refused || made.end == pixmill::DecodeEnd::Failed)
            SPDLOG_WARN("picture cannot be shown. file {}: {}", file, made.why);
        // Posted to the application object, which lives on the GUI thread, so labels are only
        // touched there; the QPointer makes the call do nothing once the dialog is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, index, file, picture = std::move(made.picture)] {
                // Shown only where the file still is.
                if (self && index < self->images.size() && self->images[index] == file)
                    self->imageLabels[index]->setPixmap(QPixmap::fromImage(picture));
            },
            Qt::QueuedConnection);
    });
}

void FeedbackDialog::onItemAdded()
{
    // A full list opens no chooser.
    if (images.size() >= kMaxImages)
        return;
    const QStringList chosen =
        FileChooser::openFiles(this, tr("选择图片"), tr("图片文件 (%1)").arg("*.png *.bmp *.jpg"));
    if (chosen.isEmpty())
        return;
    // Only as many files as there are free places are tried: with one picture kept and four
    // chosen, n = min(4, 3 - 1) = 2. A refused file among them does not let a later one in.
    const qsizetype n = std::min<qsizetype>(chosen.size(), kMaxImages - images.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& file = chosen[i];
        // Only a picture file is taken: a folder or a FIFO chosen in its place would
        // hold the window when it is shown or sent.
        const helmkit::InputFile picture(file.toStdString(), kMaxImageBytes);
        if (picture.failure() == helmkit::ReadFailure::TooLarge) {
            SPDLOG_WARN("file too large. file {}", file);
            continue;
        }
        if (!picture.isOpen()) {
            SPDLOG_WARN("file cannot be read. file {}: {}", file, picture.failureText());
            continue;
        }
        // A file already in the list is not added twice.
        if (!images.contains(file))
            images.append(file);
    }
    showImages();
}

void FeedbackDialog::onItemRemoved(int index)
{
    // An index past the list does nothing.
    if (index < 0 || index >= images.size())
        return;
    images.removeAt(index);
    showImages();
}

void FeedbackDialog::on_edtDesc_textChanged()
{
    const QString text = ui->edtDesc->toPlainText();
    // Counted in UTF-16 code units: pasting 250 units keeps 200, or 199 when unit 200 begins a
    // surrogate pair.
    if (text.size() > kMaxDescLength) {
        // A character outside the BMP takes two code units: cut before it, not through it.
        const qsizetype cut = text.at(kMaxDescLength - 1).isHighSurrogate() ? kMaxDescLength - 1 : kMaxDescLength;
        ui->edtDesc->setPlainText(text.left(cut));
        // Typing goes on after the cut text.
        ui->edtDesc->moveCursor(QTextCursor::End);
        return; // the cut text reports its own change
    }
    descCountLabel->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxDescLength));
}

void FeedbackDialog::on_btnOk_clicked()
{
    const auto overlay = LoadingWidget2::show(this, tr("反馈中"));
    // Lets the overlay paint before the blocking checks and uploads.
    QCoreApplication::processEvents();
    const QString desc = ui->edtDesc->toPlainText();
    // A blank description is refused before anything is uploaded; the overlay goes as the method
    // returns.
    if (isBlank(desc)) {
        AppUtil2::warning(tr("请输入描述内容"), this);
        ui->edtDesc->setFocus();
        return;
    }
    // The processEvents calls in send could deliver another click, so the button stays disabled
    // for the whole sending.
    ui->btnOk->setEnabled(false);
    send(desc);
    ui->btnOk->setEnabled(true);
}

bool FeedbackDialog::uploadLogTail(std::string& attach, const std::shared_ptr<std::string>& err)
{
    const std::wstring cropped = OvUtil::cropFile(currentLogFile());
    // No log is no error: sending goes on with attach empty.
    if (cropped.empty() || !helmkit::exists(cropped)) {
        SPDLOG_WARN("log file not exist. {}", helmkit::wideToUtf8(cropped));
        return true;
    }
    const std::wstring zip = helmkit::joinPath(helmkit::parentPath(cropped), helmkit::baseName(cropped) + L".zip");
    // A zip left from an earlier sending is removed first.
    helmkit::removePath(zip);
    bool uploaded = true;
    // A failed compression is only logged: uploaded stays true, so the feedback goes out without a
    // log address.
    if (!ZipUtil::compress({cropped}, zip)) {
        SPDLOG_WARN("zip compress fail.");
    } else {
        std::vector<apifox::UploadRes> archive;
        // The web client reports success as 1; attach is set only when the answer holds a first
        // entry with data.
        uploaded = OVHttp::upload({zip}, archive, err) == 1;
        if (uploaded && !archive.empty() && archive.front().data)
            attach = archive.front().data->fullurl;
        SPDLOG_DEBUG("attach url {}", attach);
    }
    // The log copies are only needed for the upload; they are not left in the temp folder.
    helmkit::removePath(zip);
    helmkit::removePath(cropped);
    return uploaded;
}

void FeedbackDialog::send(const QString& desc)
{
    // Each processEvents between the blocking steps keeps the overlay painting.
    QCoreApplication::processEvents();
    auto err = std::make_shared<std::string>();
    std::string attach;
    // A failed log upload stops here with the client's error text; no pictures are uploaded.
    if (!uploadLogTail(attach, err)) {
        AppUtil2::warning(QString::fromStdString(*err), this);
        return;
    }
    QCoreApplication::processEvents();

    std::vector<apifox::UploadRes> pictures;
    // With no pictures chosen, pictures stays empty and the feedback is posted without them.
    if (!images.isEmpty()) {
        std::vector<std::wstring> files;
        for (const QString& image : images)
            files.push_back(image.toStdWString());
        if (OVHttp::upload(files, pictures, err) != 1) {
            AppUtil2::warning(QString::fromStdString(*err), this);
            return;
        }
    }
    QCoreApplication::processEvents();

    const int code = OVHttp::sendFeedback(desc.toStdString(), pictures, attach, ui->edtQQ->text().toStdString(),
                                          ui->edtPhone->text().toStdString(), err);
    if (code == 1) {
        // The toast has no parent, since the dialog closes right after it.
        AppUtil2::success(tr("反馈成功"), nullptr);
        close();
    } else {
        AppUtil2::error(tr("反馈失败(%1)").arg(QString::fromStdString(*err)), this);
    }
}
