#pragma once

#include <string>

namespace helmkit::detail {

// $HOME, else the home folder of the password database; UTF-8, empty when unknown.
std::string homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when unknown.
std::string configFolder();

} // namespace helmkit::detail
