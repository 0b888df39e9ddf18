#pragma once

#include <httplib.h>

#include <QString>

#include <string>

// The library's own text for a failure of the HTTP library ("Failed to read
// connection" for a dropped connection), in place of its short names, for the log.
// Numbers outside the table give "Unknown".
std::string transportErrorText(httplib::Error error);

// The same failure in words for the user, in the window's language (translation
// context "TransportErrors"): the server cannot be reached, the connection was cut,
// it timed out, no secure connection could be made. Any thread.
QString transportErrorMessage(httplib::Error error);
