#pragma once

#include "utils/FailureText.h"

#include <QString>

#include <utility>

// How a launch, or one step of it, ended: done, or failed with the reason in words
// for the user, already translated into the window's language ("找不到 Wine ..."),
// never blank (FailureText.h).
// Tests as true when done. A plain value, handed between threads freely.
class LaunchResult {
public:
    static LaunchResult done() { return LaunchResult(true, {}); }
    static LaunchResult failed(const FailureText& reason) { return LaunchResult(false, reason.words()); }

    explicit operator bool() const { return ok_; }
    // Empty when done.
    const QString& reason() const { return reason_; }

private:
    LaunchResult(bool ok, QString reason) : ok_(ok), reason_(std::move(reason)) {}

    bool ok_;
    QString reason_;
};
