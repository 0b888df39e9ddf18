#include "utils/ZipNames.h"

#include <QString>

namespace {

// Characters that take no room and show nothing, beyond the format characters.
bool showsAsNothing(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format || (c >= 0xFE00 && c <= 0xFE0F) // variation selectors
        || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180F) || c == 0x034F // grapheme joiner
        || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0; // Hangul fillers
}

} // namespace

std::string sameNameKey(const std::string& part)
{
    const QString folded = QString::fromUtf8(part).normalized(QString::NormalizationForm_C).toCaseFolded();
    QString key;
    for (const char32_t c : folded.toUcs4()) {
        if (!showsAsNothing(c))
            key += QString::fromUcs4(&c, 1);
    }
    qsizetype end = key.size();
    while (end > 0 && (key[end - 1] == QLatin1Char('.') || key[end - 1] == QLatin1Char(' ')))
        --end;
    if (end > 0)
        key.truncate(end);
    return key.toStdString();
}
