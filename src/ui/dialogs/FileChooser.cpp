#include "ui/dialogs/FileChooser.h"

#include "ui/dialogs/DialogServices.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace FileChooser {

namespace {

// Two thirds of the screen's available area, but no less than the dialog needs to show
// its columns and never more than the area.
constexpr QSize kLeast(760, 480);

// Qt's own dialog (not a desktop's) sets its detail columns' widths from sample texts in
// its font at construction; the theme's list font and the locale's dates outgrow them,
// and sizes and dates were cut. The columns after the name widen to their contents
// whenever a folder has been read.
void fitDetailColumns(QFileDialog& dialog)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* view = dialog.findChild<QTreeView*>();
    if (!model || !view)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column)
            view->resizeColumnToContents(column);
    });
}

// The list of names the file name field offers can open again as the dialog closes
// (the name Enter took is offered once more) and outlive it for a moment: the window
// that opened the dialog would then take the focus back while that list is open, and
// stay without it. The list closes with the dialog.
void closeOffersWith(QFileDialog& dialog)
{
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] {
        for (auto* field : dialog.findChildren<QLineEdit*>()) {
            if (field->completer() && field->completer()->popup())
                field->completer()->popup()->hide();
        }
    });
}

// The frame the window manager puts around the dialog is known only once the dialog
// shows: the dialog is then made small enough, and moved, for its frame to lie on the
// screen's free area too (on a screen of little more than the dialog's least size, the
// size set before showing left the frame's title bar or bottom off the screen). Looked
// at as the event loop of exec() starts and once more when a window manager answers
// late.
void keepFrameOnScreen(QFileDialog& dialog, const QRect& area)
{
    const auto fit = [&dialog, area] {
        const QSize frame = dialog.frameGeometry().size() - dialog.size();
        const QSize room = area.size() - frame;
        if (dialog.width() > room.width() || dialog.height() > room.height())
            dialog.resize(dialog.size().boundedTo(room));
        const QRect placed = dialog.frameGeometry();
        dialog.move(std::clamp(placed.x(), area.left(), std::max(area.left(), area.right() + 1 - placed.width())),
                    std::clamp(placed.y(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height())));
    };
    QTimer::singleShot(0, &dialog, fit);
    QTimer::singleShot(250, &dialog, fit);
}

// The folder given when it exists, else the download folder.
QString startIn(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const auto& downloadFolder = dialogServices().downloadFolder;
    return downloadFolder ? downloadFolder() : QString();
}

QStringList choose(QWidget* parent, const QString& caption, QFileDialog::FileMode mode, const QString& filter,
                   const QString& folder = QString())
{
    QFileDialog dialog(parent, caption, startIn(folder), filter);
    if (parent)
        dialog.setWindowModality(Qt::WindowModal); // the tray icon stays usable, as BaseDialog says
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    const QScreen* screen = parent ? parent->window()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize area = screen->availableGeometry().size();
        dialog.resize((area * 2 / 3).expandedTo(kLeast).boundedTo(area));
        keepFrameOnScreen(dialog, screen->availableGeometry());
    }
    fitDetailColumns(dialog);
    closeOffersWith(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

} // namespace

QStringList openFiles(QWidget* parent, const QString& caption, const QString& filter)
{
    return choose(parent, caption, QFileDialog::ExistingFiles, filter);
}

QString openFile(QWidget* parent, const QString& caption, const QString& filter)
{
    return choose(parent, caption, QFileDialog::ExistingFile, filter).value(0);
}

QString folder(QWidget* parent, const QString& caption, const QString& startFolder)
{
    return choose(parent, caption, QFileDialog::Directory, QString(), startFolder).value(0);
}

} // namespace FileChooser
