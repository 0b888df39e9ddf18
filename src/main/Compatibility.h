#pragma once

#include "utils/GameUtil.h"

#include <string>

class Config;

// What the migration works on.
struct MigrationTarget {
    Config& config;            // the settings record; its file is the current settings file
    std::wstring libraryDbPath; // the library database file
    GameUtil::ErrorToast showError; // for imports that fail
};

// Takes over the previous version's installation, once: while the setting FirstRun
// is set, looks for its uninstall entry in the Wine prefix's registry; when found,
// copies its settings file over ours and adds the games of its database to the
// library (catalogue games as rows, imported games through a new import). Runs at
// start before the library database is opened; brings the library's schema up to
// date itself before writing to it. Never throws for a damaged old database.
void compatibility(const MigrationTarget& target);

// The same for the application: OvUtil::config, the library database in the data
// folder, AppUtil2's error toast.
void compatibility();
