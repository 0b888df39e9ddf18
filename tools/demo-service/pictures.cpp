/*
 * Serves generated pictures by request path. drawingFor matches the path against fixed patterns
 * and the catalogue, and gives the size, texts, hue and format, or nothing. picture() names a
 * cache file after the path and returns that file's bytes when it can be read. Otherwise it draws
 * with Qt, writes the result to a temporary file and renames it into place. Two requests that race
 * on the same picture may each draw it, but readers only ever see a whole file.
 */
#include "pictures.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace demo {

namespace fs = std::filesystem;

struct PictureMaker::Drawing {
    int width = 0;
    int height = 0;
    std::string title;
    std::string subtitle;
    unsigned hue = 0;
    bool jpeg = false;
};

namespace {

// Fills a diagonal gradient from `hue` to `hue`+60 degrees, adds faint 45° stripes 24 px apart,
// then draws the bold title centred and the subtitle at the bottom. For a 300×400 cover the title
// is max(14, 300/9) = 33 px and the subtitle max(10, 300/18) = 16 px. The image is encoded to JPEG
// or PNG in memory.
QByteArray draw(int width, int height, const std::string& title, const std::string& subtitle,
                unsigned hue, bool jpeg)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv(static_cast<int>(hue % 360), 160, 230));
    gradient.setColorAt(1, QColor::fromHsv(static_cast<int>((hue + 60) % 360), 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 60));
    // Starting at x = -height lets the slanted lines also reach the left-hand corner.
    for (int x = -height; x < width; x += 24)
        painter.drawLine(x, height, x + height, 0);

    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(std::max(14, std::min(width, height) / 9));
    font.setBold(true);
    painter.setFont(font);
    // The 12 px inset keeps both texts off the edges.
    const QRect area = image.rect().adjusted(12, 12, -12, -12);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(title));
    font.setPixelSize(std::max(10, std::min(width, height) / 18));
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(area, Qt::AlignBottom | Qt::AlignHCenter, QString::fromStdString(subtitle));
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, jpeg ? "JPG" : "PNG");
    return bytes;
}

} // namespace

// This overload of create_directories throws std::filesystem::error on failure, so a cache folder
// that cannot be made stops construction.
PictureMaker::PictureMaker(fs::path cacheDir, const Catalogue& catalogue)
    : cacheDir_(std::move(cacheDir)), catalogue_(catalogue)
{
    fs::create_directories(cacheDir_);
}

std::optional<PictureMaker::Drawing> PictureMaker::drawingFor(const std::string& path) const
{
    // regex_match needs the whole path to match. Twelve digits at most keep std::stoll below
    // overflow.
    static const std::regex cover(R"(/images/cover/(\d{1,12})\.png)");
    static const std::regex shot(R"(/images/shot/(\d{1,12})-(\d)\.jpg)");
    static const std::regex banner(R"(/images/banner/(\d)\.jpg)");
    static const std::regex special(R"(/images/special/(\d)\.png)");
    std::smatch m;
    if (std::regex_match(path, m, cover) || std::regex_match(path, m, shot)) {
        const CatalogueGame* game = catalogue_.findGame(std::stoll(m[1].str()));
        // The cover pattern has one group (m.size() == 2) and the shot pattern has two, which
        // tells the two apart.
        const bool isShot = m.size() > 2 && m[2].matched;
        // Screenshot numbers run from 1 up to the game's count: "/images/shot/5-0.jpg" and numbers
        // above `screenshots` give nothing.
        if (!game || (isShot && (std::stoi(m[2].str()) < 1 || std::stoi(m[2].str()) > game->screenshots)))
            return std::nullopt;
        const Platform* platform = findPlatform(game->platform);
        // Unsigned, so large ids wrap rather than overflow. draw() takes the hue modulo 360: id 10
        // gives 370, which is 10°.
        const unsigned hue = static_cast<unsigned>(game->id * 37);
        if (isShot)
            return Drawing{640, 480, game->name, "截图 " + m[2].str(), hue + 90 * static_cast<unsigned>(std::stoi(m[2].str())), true};
        return Drawing{300, 400, game->name, platform ? platform->name : "", hue, false};
    }
    if (std::regex_match(path, m, banner))
        return Drawing{1000, 400, "精选推荐 " + m[1].str(), "Orvane 演示服务", 200u + 40u * static_cast<unsigned>(std::stoi(m[1].str())), true};
    if (std::regex_match(path, m, special))
        return Drawing{600, 300, "专题 " + m[1].str(), "Orvane 演示服务", 20u + 70u * static_cast<unsigned>(std::stoi(m[1].str())), false};
    if (path == "/images/ovsbnew.jpg")
        return Drawing{400, 400, "购买手柄", "Orvane 演示服务", 120, true};
    return std::nullopt;
}

std::optional<Picture> PictureMaker::picture(const std::string& path)
{
    const auto drawing = drawingFor(path);
    if (!drawing)
        return std::nullopt;
    const std::string contentType = drawing->jpeg ? "image/jpeg" : "image/png";
    // Slashes after "/images/" become '_', so "/images/shot/12-3.jpg" is cached as
    // "shot_12-3.jpg".
    std::string name = path.substr(std::string("/images/").size());
    for (char& c : name)
        if (c == '/')
            c = '_';
    const fs::path cached = cacheDir_ / name;

    // A cached file is returned with the type derived from the path, not from its contents.
    if (std::ifstream in(cached, std::ios::binary); in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return Picture{bytes.str(), contentType};
    }
    // Qt 6 renders text on any thread, so a page's pictures are drawn side by side.
    const QByteArray drawn = draw(drawing->width, drawing->height, drawing->title, drawing->subtitle, drawing->hue, drawing->jpeg);
    std::string bytes(drawn.constData(), static_cast<std::size_t>(drawn.size()));
    // Written aside and renamed, so that a request for the same picture meanwhile
    // reads either nothing or all of it.
    std::ostringstream aside;
    // The thread id keeps two threads drawing the same picture from writing into one temporary
    // file.
    aside << cached.string() << ".part-" << std::this_thread::get_id();
    std::ofstream(aside.str(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::error_code ignored;
    // A failed rename is ignored: this request still gets the freshly drawn bytes, and the next
    // one draws again.
    fs::rename(aside.str(), cached, ignored);
    return Picture{std::move(bytes), contentType};
}

} // namespace demo
