#pragma once

#include "db/StorageFailure.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <string>

// What the user is told when the library database fails: the cause in words
// (read-only and where, held by another program, no space left, damaged, rows that
// cannot be read) instead of a generic failure, and each cause once in a run of the
// program, so that the clicks that meet the same cause again do not repeat it.
class LibraryNotice {
    Q_DECLARE_TR_FUNCTIONS(LibraryNotice)

public:
    // The cause of a storage error in words, naming the library file dbPath; empty
    // for an exception that is no error of the database file.
    static QString cause(const std::exception& error, const std::wstring& dbPath);

    // Logs the error and, the first time its cause comes up in this run, shows the
    // cause as an error toast on the main window after the current event. True when
    // the exception is an error of the database file (told now or before); false
    // leaves the telling to the caller. Any thread.
    static bool report(const std::exception& error);

    // Rows of the library were skipped because they cannot be read (DbUtil logs
    // each): the first call in this run shows that as an error toast on the main
    // window after the current event; later ones stay silent. Any thread.
    static void reportUnreadableRows();

    // The cause was told another way (at start, say): report stays silent about it.
    static void markTold(db::StorageFailure failure);

    // What the user is told at start about a library that opened read-only.
    static QString readOnlyAtStart(const std::wstring& dbPath);
};
