#pragma once

#include "catalogue.h"

#include <filesystem>
#include <optional>
#include <string>

namespace demo {

struct Picture {
    std::string bytes;
    std::string contentType;
};

// Pictures of the catalogue, drawn the first time they are asked for and kept in a
// folder: simple coloured cards carrying a game's name. Needs a QGuiApplication.
//   /images/cover/<game id>.png      cover of a game
//   /images/shot/<game id>-<n>.jpg   screenshot n of a game
//   /images/banner/<n>.jpg           carousel picture n
//   /images/special/<n>.png          special-topic picture n
//   /images/ovsbnew.jpg              the buy-a-gamepad picture
class PictureMaker {
public:
    PictureMaker(std::filesystem::path cacheDir, const Catalogue& catalogue);

    // The picture at a path, or nothing when the path names none.
    std::optional<Picture> picture(const std::string& path);

private:
    struct Drawing;
    std::optional<Drawing> drawingFor(const std::string& path) const;

    std::filesystem::path cacheDir_;
    const Catalogue& catalogue_;
};

} // namespace demo
