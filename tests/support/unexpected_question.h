#pragma once

#include <chrono>
#include <memory>

// A modal window that waits for an answer no case gives would hold its case until
// ctest's limit ends the whole program. The test main (qt_test_main.cpp) watches every
// case: a modal window that stays up, unanswered and unexpected, for
// kUnexpectedQuestionLimit (stretched for the machine's load) while an event loop waits
// in it (a dialog's exec(), a request's local loop) fails the case, naming the window,
// its title and its text, and is closed, so that the exec() returns and the case goes
// on to its end.
namespace testsupport {

// How long an unexpected question may wait on a machine with processors to spare: a
// case's own answer (a timer, a poll of the active modal window) comes well within it.
inline constexpr std::chrono::milliseconds kUnexpectedQuestionLimit = std::chrono::seconds(2);

// While the handle lives, a modal window that inherits className (any modal window for
// nullptr) is expected: the case answers it in its own time. The modal helper of the
// widget tests (tests/ui/modal.h) holds one until it has acted.
std::shared_ptr<const void> expectQuestion(const char* className);

// Watches every case of the program from its start to its end. Called once, after
// the QApplication is made.
void failOnUnexpectedQuestions();

} // namespace testsupport
