#pragma once

#include <QApplication>

// The program's application object. An exception that an event handler or a slot
// lets through (a storage error of the library database, say) would end the
// program; here it is logged and the user gets an error toast instead: the cause in
// words, once, for an error of the library database file, else a generic text.
class OvApplication : public QApplication {
    Q_OBJECT

public:
    OvApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
