#pragma once

#include "db/DownloadTask.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The download page's list: the stored record of every download, newest (the largest
// id) first, and whether its row is ticked. Pages are cut from it; a tick belongs to
// its download, whichever page shows it and however often the page is built. No Qt;
// one thread.
class DownloadRows {
public:
    // The records (in any order), none ticked.
    void assign(std::vector<db::DownloadTask> records);

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // The records of page index (0-based) of pageSize rows, in list order.
    std::vector<db::DownloadTask> page(int index, int pageSize) const;
    // The record of that download; null when the list has none.
    const db::DownloadTask* find(int64_t id) const;
    // Adds the record at its place, or replaces the one of its id (keeping its tick).
    void put(const db::DownloadTask& record);
    void remove(const std::vector<int64_t>& ids);

    bool ticked(int64_t id) const;
    void setTicked(int64_t id, bool ticked);
    void tickAll(bool ticked);
    // Every row is ticked; false for an empty list.
    bool allTicked() const { return !rows_.empty() && tickedCount_ == rows_.size(); }
    bool anyTicked() const { return tickedCount_ > 0; }
    // Every record, in list order.
    void visit(const std::function<void(const db::DownloadTask&)>& visit) const;
    // The ticked records, in list order, valid until the list changes.
    std::vector<const db::DownloadTask*> ticked() const;

private:
    struct Row {
        db::DownloadTask record;
        bool ticked = false;
    };

    std::map<int64_t, Row, std::greater<>> rows_;
    size_t tickedCount_ = 0;
};
