#pragma once

class QDialog;

// Runs a modal dialog before the application's event loop has started and returns
// the exit code that was asked for (QCoreApplication::exit) while it ran, or -1.
// QCoreApplication::exit only ends the event loops that run at that moment, so a
// restart asked for from such a dialog would otherwise be lost.
int execBeforeEventLoop(QDialog& dialog);
