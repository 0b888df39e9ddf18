#pragma once

#include <QCoreApplication>
#include <QString>

#include <source_location>
#include <string>

// Why something failed, in words for the user in the window's language, as a toast,
// a row or a dialog tells it. Never blank (BlankText.h): the words are made sure of
// where the failure is made, not where it is shown.
// - The program's own words (a tr() text with its arguments) are taken as they are;
//   should they come out blank (a source text or a translation left empty), the
//   failure says that the action did not succeed and the log names the place in the
//   code that made it.
// - Words from outside (a service's message, another library's text) come with the
//   program's own words for when they are blank.
// A plain value, handed between threads freely.
class FailureText {
    Q_DECLARE_TR_FUNCTIONS(FailureText)

public:
    FailureText(QString words, std::source_location made = std::source_location::current());
    FailureText(const QString& said, FailureText otherwise);
    // The same for UTF-8 words from outside.
    static FailureText fromUtf8(const std::string& said, FailureText otherwise);

    const QString& words() const { return words_; }
    std::string utf8() const { return words_.toStdString(); }

private:
    QString words_;
};
