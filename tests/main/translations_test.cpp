/*
 * Checks that every translatable text found in the source folders has a finished English
 * translation in the committed catalogues. currentTexts runs lupdate over one folder into a
 * scratch .ts file and reads every message from it. readCatalogue reads the committed catalogue,
 * keeping only finished, non-empty translations. The parameterized test then reports each
 * (context, source) pair found by lupdate but absent from that catalogue. The two cases pair src
 * with ov_en.ts and deps with ov2_en.ts.
 */
#include "support/temp_dir.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>

#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

// context and source text of one message
using Message = std::pair<QString, QString>;

// The messages of a .ts file; with translatedOnly, only those with a finished,
// non-empty translation.
std::set<Message> readCatalogue(const fs::path& file, bool translatedOnly)
{
    std::set<Message> messages;
    QFile in(QString::fromStdString(file.string()));
    // A file that cannot be opened gives an empty set; for the committed catalogue, every current
    // text then counts as missing.
    if (!in.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&in);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        // Only start elements matter, read in document order, so each translation pairs with the
        // context name and source seen most recently before it.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // Any type attribute, such as unfinished or obsolete, marks the translation as not
            // finished.
            const bool finished = xml.attributes().value("type").isEmpty();
            // Reading child elements too means a translation with nested elements yields their
            // text instead of an error.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!translatedOnly || (finished && !text.trimmed().isEmpty()))
                messages.insert({context, source});
        }
    }
    return messages;
}

// The texts lupdate finds under the folder now.
std::set<Message> currentTexts(const std::string& folder, const testsupport::TempDir& scratch)
{
    const fs::path ts = scratch / (folder + ".ts");
    const std::string command = std::string("\"") + ORVANE_LUPDATE + "\" -silent -locations none \"" +
                                ORVANE_SOURCE_DIR + "/" + folder + "\" -ts \"" + ts.string() + "\"";
    helmkit::runCommand(command);
    // The command is printed if lupdate wrote nothing; the missing file then reads as empty and no
    // text is checked.
    EXPECT_TRUE(fs::exists(ts)) << command;
    return readCatalogue(ts, false);
}

struct CatalogueCase {
    const char* folder;
    const char* english;
};

class EnglishCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(EnglishCatalogue, TranslatesEveryText)
{
    testsupport::TempDir scratch;
    const std::set<Message> texts = currentTexts(GetParam().folder, scratch);
    const std::set<Message> translated =
        readCatalogue(fs::path(ORVANE_SOURCE_DIR) / "resources/i18n" / GetParam().english, true);

    std::string missing;
    // The set is ordered, so the missing list comes sorted by context, then by source.
    for (const auto& [context, source] : texts) {
        if (!translated.count({context, source}))
            missing += "\n  " + context.toStdString() + ": " + source.toStdString();
    }
    EXPECT_TRUE(missing.empty()) << "texts without an English translation in resources/i18n/"
                                 << GetParam().english << " (build the target orvane_lupdate, then translate):"
                                 << missing;
}

INSTANTIATE_TEST_SUITE_P(Catalogues, EnglishCatalogue,
                         ::testing::Values(CatalogueCase{"src", "ov_en.ts"}, CatalogueCase{"deps", "ov2_en.ts"}),
                         [](const auto& info) { return std::string(info.param.folder); });

} // namespace
