/*
 * Opens a carousel of pictures in a window sized from the first picture. The constructor measures
 * that picture and asks sizeFor for a width of 600, scaled to keep its shape and to leave 50
 * pixels of the primary screen's available height. Only after that does it hand the list to the
 * carousel.
 */
#include "ui/dialogs/PictureDialog.h"

#include "ui_PictureDialog.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>

namespace {

constexpr int kViewerWidth = 600;
constexpr int kScreenReserve = 50;

} // namespace

PictureDialog::PictureDialog(const QString& title, const QList<BannerItem>& pictures, int index, QWidget* parent)
    : BaseDialog(parent), ui(new Ui::PictureDialog)
{
    ui->setupUi(this);
    setWindowTitle(title);

    const QSize first = pictures.isEmpty() ? QSize() : pictures.first().pixmap.size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the height is unbounded, so the limit in sizeFor never applies.
    const int available = screen ? screen->availableGeometry().height() : INT_MAX;
    resize(sizeFor(first, available, size()));

    QtCarousel* carousel = ui->wigBanner;
    carousel->setLoop(false);
    carousel->setIndicatorPosition(1);
    carousel->setArrowMode(0);
    carousel->setArrowPosition(1);
    carousel->setMode(1);
    carousel->setCurrentIndex(index);
    carousel->setAutoPlay(false);
    carousel->setItems(pictures);

    initTitleBar(ui->wigTitleBar);
    carousel->setFocus(Qt::OtherFocusReason);
}

PictureDialog::~PictureDialog()
{
    delete ui;
}

void PictureDialog::retranslate()
{
    ui->retranslateUi(this);
}

// A 1200x800 picture on a 1080-high screen gives 600x400. A 600x2000 picture needs 2000, which is
// over 1080-50, so it becomes 1030 high and 1030*600/2000=309 wide, in integer division.
QSize PictureDialog::sizeFor(const QSize& pictureSize, int availableHeight, const QSize& fallback)
{
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return fallback;
    int width = kViewerWidth;
    int height = pictureSize.height() * kViewerWidth / pictureSize.width();
    if (availableHeight < height + kScreenReserve) {
        height = availableHeight - kScreenReserve;
        width = height * pictureSize.width() / pictureSize.height();
    }
    return {width, height};
}
