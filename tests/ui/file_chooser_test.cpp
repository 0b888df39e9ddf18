#include "modal.h"

#include "support/wait.h"
#include "ui/dialogs/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A folder with a file of about a megabyte, listed in the chooser's detail view in a
// themed font: the chooser opens on the screen, large enough for its columns, and shows
// the file's size, type and date whole.
TEST(FileChooserLook, OpensWithinTheScreenShowingSizesAndDatesWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("Magic Fighter (Europe) (En,Fr,De).zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(1048000));
    file.close();
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // The themes give lists a font of their own, which the dialog's first column
    // widths do not know.
    qApp->setStyleSheet(QStringLiteral("QTreeView { font-size: 20px; }"));

    QRect shown;
    QRect area;
    QStringList cut;
    onModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->frameGeometry();
        area = dialog->screen()->availableGeometry();
        dialog->setViewMode(QFileDialog::Detail);
        auto* view = dialog->findChild<QTreeView*>();
        ASSERT_NE(view, nullptr);
        const auto listed = [view] { return view->model()->rowCount(view->rootIndex()) == 1; };
        EXPECT_TRUE(testsupport::waitFor(listed)) << "the folder was not listed";
        const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
        // The text and the margins either side of it, as the view draws them.
        const auto shownWhole = [view, &row](int column) {
            const QString text = row.siblingAtColumn(column).data().toString();
            return view->columnWidth(column) >= view->fontMetrics().horizontalAdvance(text) + 6;
        };
        // The columns widen to their texts once the folder has been read.
        testsupport::waitFor([&] { return shownWhole(1) && shownWhole(2) && shownWhole(3); });
        for (int column = 1; column < 4; ++column) {
            if (!shownWhole(column))
                cut << row.siblingAtColumn(column).data().toString();
        }
        dialog->reject();
    });
    FileChooser::openFile(nullptr, QStringLiteral("选择文件"));
    qApp->setStyleSheet(QString());
    QDir::setCurrent(before);

    EXPECT_TRUE(area.contains(shown)) << shown.width() << "x" << shown.height();
    EXPECT_GE(shown.width(), std::min(760, area.width()));
    EXPECT_GE(shown.height(), std::min(480, area.height()));
    EXPECT_TRUE(cut.isEmpty()) << "cut columns: " << cut.join(", ").toStdString();
}

} // namespace
