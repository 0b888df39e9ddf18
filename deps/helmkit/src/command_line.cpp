/*
 * Splits a command line into arguments with one template for narrow and wide strings: outside
 * quotes a space or tab ends an argument, a double quote switches quoting on or off, and
 * backslashes stay literal unless a run of them stands before a quote.
 */
#include "helmkit/process.h"

namespace helmkit {

namespace {

template <typename String>
std::vector<String> splitArguments(const String& line)
{
    using Char = typename String::value_type;
    const auto isBlank = [](Char c) { return c == Char(' ') || c == Char('\t'); };

    std::vector<String> args;
    String current;
    // Set by any character, even a quote, so "" alone still yields one empty argument.
    bool inArgument = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < line.size()) {
        const Char c = line[i];
        if (!quoted && isBlank(c)) {
            if (inArgument)
                args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == Char('\\')) {
            std::size_t run = 0;
            while (i < line.size() && line[i] == Char('\\')) {
                ++run;
                ++i;
            }
            // A run of n backslashes before a quote gives n/2 of them; an odd run also gives a
            // literal quote that does not switch quoting, e.g. three then '"' gives one backslash
            // and a quote.
            if (i < line.size() && line[i] == Char('"')) {
                current.append(run / 2, Char('\\'));
                if (run % 2 == 1) {
                    current += Char('"');
                    ++i;
                }
            } else {
                current.append(run, Char('\\'));
            }
            continue;
        }
        if (c == Char('"')) {
            // Inside quotes, two quotes in a row give one literal quote and quoting stays on.
            if (quoted && i + 1 < line.size() && line[i + 1] == Char('"')) {
                current += Char('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        args.push_back(std::move(current));
    return args;
}

} // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine)
{
    return splitArguments(commandLine);
}

std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine)
{
    return splitArguments(commandLine);
}

} // namespace helmkit
