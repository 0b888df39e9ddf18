#pragma once

#include "db/DownloadTask.h"
#include "db/Emulator.h"
#include "db/Game.h"
#include "db/storage/Table.h"

// The library's tables: names, columns in table order, constraints. Every column
// is NOT NULL; the primary keys are supplied by the program.
namespace db::storage {

template <>
struct TableDefinition<db::Emulator> {
    static const auto& table()
    {
        using R = db::Emulator;
        static const Table t("Emulator",
            column("id", &R::id, primaryKey),
            column("name", &R::name),
            column("version", &R::version),
            column("download_url", &R::download_url),
            column("update_time", &R::update_time),
            column("desc", &R::desc),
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
            column("name", &R::name),
            column("downloaded_size", &R::downloaded_size),
            column("total_size", &R::total_size),
            column("status", &R::status),
            column("ico", &R::ico),
            column("item_type", &R::item_type),
            column("tid", &R::tid),
            column("file_name", &R::file_name),
            column("reason", &R::reason));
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
            column("name", &R::name),
            column("size", &R::size),
            column("icon", &R::icon),
            column("save_menu", &R::save_menu),
            column("filenames", &R::filenames),
            column("emu_type", &R::emu_type),
            column("type", &R::type),
            column("update_time", &R::update_time),
            column("installed", &R::installed, defaultValue("1")),
            column("lang", &R::lang));
        return t;
    }
};

} // namespace db::storage
