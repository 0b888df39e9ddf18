/*
 * Makes sure a failure always has words. The program's own text that comes out blank is logged
 * with the place in the code that made it and replaced by a generic text. Blank words from outside
 * fall back to the program's own text.
 */
#include "utils/FailureText.h"

#include "utils/BlankText.h"
#include "utils/SpdlogUtil.h"

FailureText::FailureText(QString words, std::source_location made) : words_(std::move(words))
{
    if (!isBlank(words_))
        return;
    SPDLOG_ERROR("a failure without words was made at {}:{}", made.file_name(), made.line());
    words_ = tr("操作没有成功（原因不明）");
}

FailureText::FailureText(const QString& said, FailureText otherwise)
    : words_(isBlank(said) ? std::move(otherwise.words_) : said)
{
}

FailureText FailureText::fromUtf8(const std::string& said, FailureText otherwise)
{
    return FailureText(QString::fromStdString(said), std::move(otherwise));
}
