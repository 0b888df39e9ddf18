#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Texts of the request log. The log is uploaded with feedback, so account
// credentials never reach it: the parameters and members named "password" and
// "ticket" are left out of parameter lines and masked in answer dumps.

// "|params\t|k=v&k=v" in key order, values raw; password and ticket left out.
std::string paramsLogText(const std::multimap<std::string, std::string>& params);

// "|form\t|[{name:n ,content:c ,contentType:t ,filename:f}, ...]": contents longer
// than 50 bytes as "<length> size", empty parts of an item left out.
std::string formLogText(const std::vector<httplib::MultipartFormData>& items);

// The longest dump of an answer a log line takes: enough to see what came.
inline constexpr std::size_t kMaxDumpBytes = std::size_t(4) << 10;

// The value dumped with the indentation (non-ASCII as UTF-8), every member named
// "password" or "ticket", at any depth, replaced by "***". A dump longer than
// kMaxDumpBytes keeps its start, cut where a character begins, followed by
// "… (<n> bytes in all)"; only that start is ever held in memory. A value nested more
// deeply than any answer may be is not dumped: a short note stands for it.
std::string maskedDump(const nlohmann::json& value, int indent);
