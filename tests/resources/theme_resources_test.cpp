// Both theme files must supply every picture and file the program names, in a form
// Qt can read, with the theme-coloured icons legible on that theme's backgrounds.

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QResource>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace {

struct Theme {
    const char* name;
    const char* file;
    QColor pageBackground;
    QColor fieldBackground;
};

void PrintTo(const Theme& theme, std::ostream* out)
{
    *out << theme.name;
}

const Theme kThemes[] = {
    {"light", "ov_night.rcc", QColor("#f5f6f8"), QColor("#ffffff")},
    {"dark", "ov_dark.rcc", QColor("#1e2025"), QColor("#2a2d33")},
};

// Icons drawn in the theme's own grey, and those of them that also come in an
// accent-blue checked form (the navigation and sort-order buttons).
const QStringList kThemedIcons = {
    "ic_min", "ic_max", "ic_restore", "ic_close", "ic_copy_24px", "ic_search",
    "ic_choiceness", "ic_classify", "ic_mygame", "ic_download2", "ic_fold", "ic_unfold",
    "ic_ascending_order", "ic_descending_order", "ic_gamepad", "ic_about", "ic_about_qt",
    "ic_feedback", "ic_help", "ic_setting", "ic_setting2", "ic_redo", "ic_remove",
    "ic_open", "ic_module", "ic_license", "ic_add_24px", "ic_drop_down",
};
const QStringList kCheckable = {
    "ic_choiceness", "ic_classify", "ic_mygame", "ic_download2",
    "ic_ascending_order", "ic_descending_order",
};

const QStringList kFixedPictures = {
    ":/loading.svg", ":/image/timeout.svg", ":/orvane.ico", ":/icon/orvane.ico",
    ":/icon/orvane.png", ":/icon/orvane_new.png", ":/icon/bg_qr.png",
    ":/icon/ic_download.svg", ":/icon/ic_close_hover.svg", ":/icon/ic_search_dark.svg",
    ":/icon/ic_remove_white.svg", ":/icon/ic_open_white.svg", ":/icon/ic_rename.svg",
    ":/icon/ic_remove_dark.svg", ":/icon/ic_listing.svg", ":/icon/ic_recommended.svg",
    ":/icon/ic_hot.svg", ":/icon/ic_star.svg",
};

// The open-source notices, one file per language of the window.
const QStringList kNotices = {":/files/license_zh_CN.md", ":/files/license_en.md"};

const QStringList kFiles = {
    ":/style.css", ":/files/license_zh_CN.md", ":/files/license_en.md", ":/i18n/ov_zh_CN.qm", ":/i18n/ov_en.qm",
    ":/i18n/ov2_zh_CN.qm", ":/i18n/ov2_en.qm",
};

// The gamepad pictures by name with the size of the label showing each; the labels
// do not scale, so a larger picture would be cut off.
struct PadPicture {
    const char* name;
    QSize label;
};
const PadPicture kPadPictures[] = {
    {"gamepad_bg", {475, 331}}, {"circle", {71, 71}}, {"dire_key_bg", {82, 82}},
    {"handshank_check_cross_top", {84, 84}}, {"handshank_check_cross_left", {84, 84}},
    {"handshank_check_cross_right", {84, 84}}, {"handshank_check_cross_down", {84, 84}},
    {"up_pressed", {84, 84}}, {"left_pressed", {84, 84}}, {"right_pressed", {84, 84}},
    {"down_pressed", {84, 84}}, {"abxy", {43, 43}}, {"abxy_pressed", {43, 43}},
    {"sb", {36, 23}}, {"sb_pressed", {36, 23}}, {"lb", {111, 38}}, {"lb_pressed", {111, 38}},
    {"rb", {111, 38}}, {"rb_pressed", {111, 38}}, {"thumb", {58, 58}},
    {"thumb_press", {58, 58}}, {"ls", {90, 30}}, {"ls_pressed", {90, 30}},
    {"rs", {91, 30}}, {"rs_pressed", {91, 30}},
};

QString padPath(const char* name)
{
    return QStringLiteral(":/gamepad/%1.png").arg(QLatin1String(name));
}

QStringList themedIconPaths()
{
    QStringList paths;
    for (const QString& name : kThemedIcons)
        paths << QStringLiteral(":/icon/%1.svg").arg(name);
    for (const QString& name : kCheckable)
        paths << QStringLiteral(":/icon/%1_checked.svg").arg(name);
    return paths;
}

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& colour)
{
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The average colour of the icon's solid pixels (anti-aliased edges left out).
QColor inkColour(const QImage& image)
{
    double red = 0, green = 0, blue = 0;
    int count = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() < 230)
                continue;
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
            ++count;
        }
    }
    return count ? QColor::fromRgbF(red / count, green / count, blue / count) : QColor();
}

class ThemeResources : public ::testing::TestWithParam<Theme> {
protected:
    void SetUp() override
    {
        rccPath = QCoreApplication::applicationDirPath() + "/theme/" + GetParam().file;
        ASSERT_TRUE(QResource::registerResource(rccPath)) << rccPath.toStdString();
    }
    void TearDown() override { QResource::unregisterResource(rccPath); }

    QString rccPath;
};

TEST_P(ThemeResources, EveryNamedPictureLoads)
{
    QStringList paths = kFixedPictures + themedIconPaths();
    for (const PadPicture& picture : kPadPictures)
        paths << padPath(picture.name);

    QStringList broken;
    for (const QString& path : paths) {
        if (QImage(path).isNull() || QIcon(path).pixmap(24, 24).isNull())
            broken << path;
    }
    EXPECT_TRUE(broken.isEmpty()) << broken.join(", ").toStdString();
}

TEST_P(ThemeResources, StyleSheetNoticesAndCataloguesArePresent)
{
    for (const QString& path : kFiles) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.size() > 0) << path.toStdString();
    }
}

// The settings show the notices as they stand, without Markdown rendering: a heading,
// a table row or emphasis written in Markdown would show its raw marks.
TEST_P(ThemeResources, NoticesCarryNoMarkdownMarks)
{
    static const QRegularExpression markup(QStringLiteral(R"(^\s*(#|\||>)|\*\*|__|`|\]\()"));
    for (const QString& notices : kNotices) {
        QFile file(notices);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << notices.toStdString();
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
            EXPECT_FALSE(markup.match(line).hasMatch()) << notices.toStdString() << ": " << line.toStdString();
    }
}

// The notices name every library the program links or loads by name: each library name
// the executable holds ("lib....so..."), by the component the notices list it under. A
// library new to the program fails here until its notice is written (and listed here).
TEST_P(ThemeResources, NoticesNameEveryLibraryTheProgramLinksOrLoads)
{
    struct Component {
        const char* library; // the beginning of its file name
        const char* notice;  // as the notices name it; nullptr: the system's C and C++ runtime
    };
    const Component components[] = {
        {"libQt6", "Qt 6"}, {"libsqlite3", "SQLite"}, {"libre2", "RE2"}, {"libcpp-httplib", "cpp-httplib"},
        {"libspdlog", "spdlog"}, {"libfmt", "{fmt}"}, {"libarchive", "libarchive"}, {"libSDL2", "SDL2"},
        {"libX11", "libX11"}, {"libXtst", "libXtst"}, {"libz.", "zlib License"}, {"libssl", "OpenSSL"},
        {"libcrypto", "OpenSSL"}, {"libc.", nullptr}, {"libm.", nullptr},
        {"libstdc++", nullptr}, {"libgcc_s", nullptr}, {"ld-linux", nullptr},
        // The compiler's sanitizer runtimes, in the sanitizer build only.
        {"libasan", nullptr}, {"libubsan", nullptr},
    };
    QFile program(QCoreApplication::applicationDirPath() + "/orvane");
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << program.fileName().toStdString();
    const QString bytes = QString::fromLatin1(program.readAll());
    QStringList texts;
    for (const QString& notices : kNotices) {
        QFile file(notices);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << notices.toStdString();
        texts << QString::fromUtf8(file.readAll());
    }

    static const QRegularExpression libraryName(QStringLiteral(R"(\b(lib|ld-)[A-Za-z0-9_+.-]*?\.so\b)"));
    QStringList found;
    for (auto match = libraryName.globalMatch(bytes); match.hasNext();)
        found << match.next().captured();
    found.removeDuplicates();
    EXPECT_GE(found.size(), 10) << found.join(", ").toStdString();
    for (const QString& library : found) {
        const auto component = std::find_if(std::begin(components), std::end(components), [&library](const Component& c) {
            return library.startsWith(QLatin1String(c.library));
        });
        if (component == std::end(components)) {
            ADD_FAILURE() << library.toStdString() << " has no notice listed here";
            continue;
        }
        for (int i = 0; component->notice && i < texts.size(); ++i) {
            EXPECT_TRUE(texts[i].contains(QString::fromUtf8(component->notice)))
                << library.toStdString() << ": " << kNotices[i].toStdString() << " does not name " << component->notice;
        }
    }
}

TEST_P(ThemeResources, GamepadPicturesFitTheirLabels)
{
    for (const PadPicture& picture : kPadPictures) {
        const QSize size = QImage(padPath(picture.name)).size();
        EXPECT_TRUE(size.isValid() && size.width() <= picture.label.width()
                    && size.height() <= picture.label.height())
            << picture.name << " is " << size.width() << "x" << size.height();
    }
}

TEST_P(ThemeResources, WindowIconCarriesSmallAndLargeSizes)
{
    for (const char* path : {":/orvane.ico", ":/icon/orvane.ico"}) {
        const QList<QSize> sizes = QIcon(path).availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(256, 256)))
            << path << " has " << sizes.size() << " sizes";
    }
}

TEST_P(ThemeResources, ThemedIconsStandOutFromTheBackgrounds)
{
    const Theme& theme = GetParam();
    for (const QString& path : themedIconPaths()) {
        const QColor ink = inkColour(QIcon(path).pixmap(48, 48).toImage());
        ASSERT_TRUE(ink.isValid()) << path.toStdString() << " has no solid stroke";
        EXPECT_GE(contrast(ink, theme.pageBackground), 3.0) << path.toStdString();
        EXPECT_GE(contrast(ink, theme.fieldBackground), 3.0) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ThemeResources, ::testing::ValuesIn(kThemes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
