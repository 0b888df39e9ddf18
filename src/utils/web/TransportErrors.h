#pragma once

#include <httplib.h>

#include <string>

// The text the web client gives for a failure of the HTTP library ("Failed to read
// connection" for a dropped connection), in place of the library's short names.
// Numbers outside the table give "Unknown".
std::string transportErrorText(httplib::Error error);
