#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Files and folders chosen in the file dialog, opened at a size that suits the screen
// it opens on, its size and date columns as wide as their contents: Qt's own dialog
// starts so small that its columns are cut ("1....iB").
// The dialog opens in the folder given when that exists, else in the current download
// folder (DialogServices), never in the program's working folder.
// Each runs the dialog modally over parent (which may be null) and answers what the
// user chose, or nothing when the dialog was cancelled. GUI thread only.
namespace FileChooser {

QStringList openFiles(QWidget* parent, const QString& caption, const QString& filter = QString());
QString openFile(QWidget* parent, const QString& caption, const QString& filter = QString());
QString folder(QWidget* parent, const QString& caption, const QString& startFolder = QString());

} // namespace FileChooser
