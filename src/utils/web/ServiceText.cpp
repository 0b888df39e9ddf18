#include "utils/web/ServiceText.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cctype>

namespace servicetext {

namespace {

// "/path" or "scheme://...", the scheme as RFC 3986 spells one.
bool readsAsAddress(const std::string& text)
{
    if (text.empty())
        return false;
    if (text.front() == '/')
        return true;
    if (!std::isalpha(static_cast<unsigned char>(text.front())))
        return false;
    const auto schemeEnd = std::find_if(text.begin(), text.end(), [](char c) {
        return !std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.';
    });
    return text.compare(static_cast<std::size_t>(schemeEnd - text.begin()), 3, "://") == 0;
}

} // namespace

std::string bounded(const std::string& text)
{
    if (text.size() <= kServiceTextLimit)
        return text;
    // Every character takes at most four bytes of UTF-8 and at least one UTF-16 unit,
    // so this start holds the first kServiceTextLimit + 1 units whole.
    const std::size_t startBytes = 4 * (kServiceTextLimit + 1);
    const QString start = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(text.size(), startBytes)));
    const auto limit = static_cast<qsizetype>(kServiceTextLimit);
    if (text.size() <= startBytes && start.size() <= limit)
        return text;
    if (readsAsAddress(text))
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start.left(limit + 1));
    graphemes.setPosition(limit);
    const qsizetype cut = graphemes.isAtBoundary() ? limit : graphemes.toPreviousBoundary();
    return (start.left(std::max<qsizetype>(cut, 0)) + QChar(0x2026)).toStdString();
}

} // namespace servicetext
