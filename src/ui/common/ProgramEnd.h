#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// Whether the user lets the program end now, by quitting or restarting it. While
// the download manager works (a download, an unpacking, a system module's
// installer), the end stops that work: the user is asked first, in words that say
// what stops and how it goes on afterwards, with Cancel as the default answer.
// Every way the user ends or restarts the program asks here: the window's close
// button, the tray menu's quit, a change of language or theme, the cache clearing
// and the install of an update. What the end stopped comes back paused in
// "下载管理" at the next start, where it is resumed; a module's installer runs again
// then, or, for the modules a game or emulator needs, when they are needed next. An
// end asked for from outside (a logout, a signal) cannot be asked about and stops the
// work the same way. GUI thread.
class ProgramEnd {
    Q_DECLARE_TR_FUNCTIONS(ProgramEnd)

public:
    enum class Kind { Quit, Restart };

    // `question` is asked whether or not work runs (after what the end would stop,
    // when it does); without one, nothing is asked while nothing runs. True when
    // the program may end.
    static bool confirm(QWidget* parent, Kind kind, const QString& question = {});
};
