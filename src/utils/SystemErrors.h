#pragma once

#include <QString>

#include <string>

// A system error number (errno) in words for the user, in the window's language
// (translation context "SystemErrors"): the causes a user meets when the program
// writes files (no permission, a read-only disk, a folder in the way, a name too
// long ...); 0 as an unknown cause, any other number as "系统错误 <number>". Any
// thread.
QString systemErrorWords(int error);

namespace helmkit {
enum class ReadFailure;
}

// Why a file could not be read (helmkit/input_file.h), in words as above: the system's
// error, or that the path holds no regular file, or that the file is too large.
QString readFailureWords(helmkit::ReadFailure failure, int error);

// Why the file or folder at the path could not be copied or moved with the system's
// error number, in words as above: that it is no regular file or folder (a pipe, a
// device), which no copy takes, or the system's error.
QString copyFailureWords(const std::wstring& path, int error);
