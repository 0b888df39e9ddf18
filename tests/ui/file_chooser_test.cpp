#include "modal.h"

#include "support/wait.h"
#include "ui/dialogs/DialogServices.h"
#include "ui/dialogs/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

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

// The chooser opens in the folder the caller names when it exists, else in the current
// download folder, whatever the program's working folder is.
TEST(FileChooserFolder, OpensInTheGivenFolderElseTheDownloadFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString downloads = root.filePath(QStringLiteral("Games"));
    const QString chosen = root.filePath(QStringLiteral("Chosen"));
    const QString working = root.filePath(QStringLiteral("working"));
    for (const QString& folder : {downloads, chosen, working})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString before = QDir::currentPath();
    QDir::setCurrent(working);
    dialogServices().downloadFolder = [downloads] { return downloads; };

    struct Case {
        const char* name;
        std::function<void()> open;
        QString expected;
    };
    const Case cases[] = {
        {"files", [] { FileChooser::openFiles(nullptr, QStringLiteral("选择文件")); }, downloads},
        {"one file", [] { FileChooser::openFile(nullptr, QStringLiteral("选择图片")); }, downloads},
        {"folder", [] { FileChooser::folder(nullptr, QString()); }, downloads},
        {"folder named", [&chosen] { FileChooser::folder(nullptr, QString(), chosen); }, chosen},
        {"folder named but gone", [&root] { FileChooser::folder(nullptr, QString(), root.filePath("gone")); },
         downloads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        onModal([&shown](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            shown = dialog->directory().absolutePath();
            dialog->reject();
        });
        c.open();
        EXPECT_EQ(shown, QDir(c.expected).absolutePath());
    }
    dialogServices().downloadFolder = nullptr;
    QDir::setCurrent(before);
}

} // namespace
