/*
 * Decides whether a text draws anything: isBlank walks the UTF-16 units, joins each valid
 * surrogate pair into one code point and asks isDrawn of each, stopping at the first drawn one.
 */
#include "utils/BlankText.h"

namespace {

// Letters or symbols by class that draw nothing.
bool isFiller(char32_t c)
{
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800;
}

bool isDrawn(char32_t c)
{
    // Fillers are tested first because their letter class would otherwise make the switch count
    // them as drawn.
    if (isFiller(c))
        return false;
    // Unlisted categories (separators, controls, format characters, combining marks, surrogates,
    // unassigned) fall to default and count as not drawn.
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Other_PrivateUse:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isBlank(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A lone surrogate is tested as it stands and counts as not drawn.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (isDrawn(c))
            return false;
    }
    // An empty text is blank.
    return true;
}
