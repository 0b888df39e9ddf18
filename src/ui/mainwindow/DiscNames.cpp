/*
 * Finds the beginning all paths share, then the shared end of what remains by running the same
 * search on reversed texts, and keeps each path's middle, trimmed, or its file name when that is
 * empty.
 */
#include "ui/mainwindow/DiscNames.h"

#include <helmkit/paths.h>

#include <algorithm>

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// Whether cutting `text` before `at` would split a word.
bool splitsWord(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && isWordCharacter(text[at - 1]) && isWordCharacter(text[at]);
}

// The length of the beginning all texts share, shortened to the start of a word it
// would split.
qsizetype sharedBeginning(const QStringList& texts)
{
    // Precondition: texts is not empty. Each text shortens length to what it shares with the
    // first.
    qsizetype length = texts.front().size();
    for (const QString& text : texts) {
        qsizetype same = 0;
        while (same < length && same < text.size() && text[same] == texts.front()[same])
            ++same;
        length = same;
    }
    const auto splits = [&texts](qsizetype at) {
        return std::any_of(texts.begin(), texts.end(), [at](const QString& text) { return splitsWord(text, at); });
    };
    // For "Game_1.bin" and "Game_10.bin" the shared 6 characters end inside "10", so length drops
    // to 5, just after the underscore.
    while (length > 0 && splits(length))
        --length;
    return length;
}

QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

} // namespace

QStringList discParts(const std::vector<std::wstring>& paths)
{
    QStringList texts;
    for (const std::wstring& path : paths)
        texts << QString::fromStdWString(path);
    QStringList parts;
    if (texts.isEmpty())
        return parts;
    const qsizetype begin = sharedBeginning(texts);
    QStringList backwards;
    // Only what follows the shared beginning is reversed, so the shared end never overlaps it; one
    // path alone leaves an empty remainder and an end of 0.
    for (const QString& text : texts)
        backwards << reversed(text.mid(begin));
    const qsizetype end = sharedBeginning(backwards);
    for (size_t i = 0; i < paths.size(); ++i) {
        const QString& text = texts[static_cast<qsizetype>(i)];
        const QString part = text.mid(begin, text.size() - begin - end).trimmed();
        parts << (part.isEmpty() ? QString::fromStdWString(helmkit::fileName(paths[i])) : part);
    }
    return parts;
}
