#pragma once

#include "catalogue.h"

#include <nlohmann/json.hpp>

#include <string>

namespace demo {

// The service's JSON shapes of catalogue items. `base` is the service's own address
// ("http://127.0.0.1:PORT"), used where an answer carries absolute addresses; game
// pictures are paths that the client prefixes with its image host.
// `english` gives the English name and description, as the service answers an English client.
nlohmann::json gameJson(const Catalogue& catalogue, const CatalogueGame& game, bool english);
nlohmann::json groupJson(const Group& group, std::size_t count);
nlohmann::json emulatorJson(const CatalogueEmulator& emulator, const std::string& base);
nlohmann::json moduleJson(const CatalogueModule& module, const std::string& base);

// Picture paths of a game.
std::string coverPath(const CatalogueGame& game);
std::string screenshotPath(const CatalogueGame& game, int number);

// Where the download service keeps a file of the download folder.
std::string downloadAddress(const std::string& base, const std::string& file);
std::string mirrorAddress(const std::string& base, const std::string& file);

} // namespace demo
