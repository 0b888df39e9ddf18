#pragma once

#include "db/DownloadTask.h"
#include "db/Emulator.h"
#include "db/Game.h"
#include "db/storage/Table.h"

#include <servicetext/ServiceText.h>

// The library's tables: names, columns in table order, constraints. Every column
// is NOT NULL; the primary keys are supplied by the program.
namespace db::storage {

// The texts from the service that each read hands on to the pages, window titles and
// progress reports: earlier versions of the program stored them at any length, so
// they are read with the bound of the service's answers (ServiceText.h). Paths, file
// names, lists and the program's own JSON are read as stored.
inline constexpr Constraints shownText = readAs(&servicetext::bounded);

template <>
struct TableDefinition<db::Emulator> {
    static const auto& table()
    {
        using R = db::Emulator;
        static const Table t("Emulator",
            column("id", &R::id, primaryKey),
            column("name", &R::name, shownText),
            column("version", &R::version, shownText),
            column("download_url", &R::download_url),
            column("update_time", &R::update_time, shownText),
            column("desc", &R::desc, shownText),
            column("installed", &R::installed),
            column("emu_type", &R::emu_type),
            column("bit", &R::bit),
            column("executes", &R::executes),
            column("execute_param", &R::execute_param),
            column("config_type", &R::config_type),
            column("key_configs", &R::key_configs),
            column("set_configs", &R::set_configs),
            column("dependencies", &R::dependencies));
        return t;
    }
};

template <>
struct TableDefinition<db::DownloadTask> {
    static const auto& table()
    {
        using R = db::DownloadTask;
        static const Table t("DownloadTask",
            column("id", &R::id, primaryKey),
            column("name", &R::name, shownText),
            column("downloaded_size", &R::downloaded_size),
            column("total_size", &R::total_size),
            column("status", &R::status),
            column("ico", &R::ico, shownText),
            column("item_type", &R::item_type),
            column("tid", &R::tid),
            column("file_name", &R::file_name),
            column("reason", &R::reason, shownText));
        return t;
    }
};

template <>
struct TableDefinition<db::Game> {
    static const auto& table()
    {
        using R = db::Game;
        static const Table t("Game",
            column("id", &R::id, primaryKey),
            column("name", &R::name, shownText),
            column("size", &R::size, shownText),
            column("icon", &R::icon, shownText),
            column("save_menu", &R::save_menu),
            column("filenames", &R::filenames),
            column("emu_type", &R::emu_type),
            column("type", &R::type),
            column("update_time", &R::update_time),
            column("installed", &R::installed, defaultValue("1")),
            column("lang", &R::lang),
            column("folder_made", &R::folder_made, defaultValue("-1")),
            column("folder_device", &R::folder_device),
            column("folder_inode", &R::folder_inode),
            column("folder_born", &R::folder_born),
            column("folder_token", &R::folder_token),
            column("folder_placed", &R::folder_placed));
        return t;
    }
};

} // namespace db::storage
