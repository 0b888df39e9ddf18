/*
 * Keeps the page's download records in a map keyed by id under std::greater, so iteration and
 * paging run from the largest id down, each record with its tick flag. tickedCount_ lets allTicked
 * and anyTicked answer without a scan, so every mutator keeps it equal to the number of ticked
 * rows: assign and tickAll set it outright, while setTicked and remove change it by one for each
 * row whose tick actually changes.
 */
#include "ui/downloadmgr/DownloadRows.h"

#include <iterator>
#include <utility>

void DownloadRows::assign(std::vector<db::DownloadTask> records)
{
    rows_.clear();
    tickedCount_ = 0;
    for (db::DownloadTask& record : records) {
        const int64_t id = record.id;
        rows_[id] = Row{std::move(record), false};
    }
}

std::vector<db::DownloadTask> DownloadRows::page(int index, int pageSize) const
{
    std::vector<db::DownloadTask> records;
    // Multiplied in size_t so a large index times pageSize cannot overflow int; e.g. index 2,
    // pageSize 10 skips 20 rows. A negative index or non-positive size still returns an empty page
    // through the check below.
    const auto skipped = static_cast<size_t>(index) * static_cast<size_t>(pageSize);
    if (index < 0 || pageSize <= 0 || skipped >= rows_.size())
        return records;
    // std::next walks the map node by node, so reaching a page costs time linear in the rows
    // skipped.
    auto row = std::next(rows_.begin(), static_cast<std::ptrdiff_t>(skipped));
    for (int taken = 0; taken < pageSize && row != rows_.end(); ++taken, ++row)
        records.push_back(row->second.record);
    return records;
}

const db::DownloadTask* DownloadRows::find(int64_t id) const
{
    const auto row = rows_.find(id);
    return row == rows_.end() ? nullptr : &row->second.record;
}

void DownloadRows::put(const db::DownloadTask& record)
{
    // operator[] default-constructs an unticked Row for a new id, so the count stays right. An
    // existing id keeps its tick, and only the record is replaced.
    rows_[record.id].record = record;
}

void DownloadRows::remove(const std::vector<int64_t>& ids)
{
    for (const int64_t id : ids) {
        const auto row = rows_.find(id);
        if (row == rows_.end())
            continue;
        if (row->second.ticked)
            --tickedCount_;
        rows_.erase(row);
    }
}

bool DownloadRows::ticked(int64_t id) const
{
    const auto row = rows_.find(id);
    return row != rows_.end() && row->second.ticked;
}

void DownloadRows::setTicked(int64_t id, bool ticked)
{
    const auto row = rows_.find(id);
    if (row == rows_.end() || row->second.ticked == ticked)
        return;
    row->second.ticked = ticked;
    if (ticked)
        ++tickedCount_;
    else
        --tickedCount_;
}

void DownloadRows::tickAll(bool ticked)
{
    for (auto& [id, row] : rows_)
        row.ticked = ticked;
    // Every row now has the same tick, so the count is either all rows or none.
    tickedCount_ = ticked ? rows_.size() : 0;
}

void DownloadRows::visit(const std::function<void(const db::DownloadTask&)>& visit) const
{
    for (const auto& [id, row] : rows_)
        visit(row.record);
}

std::vector<const db::DownloadTask*> DownloadRows::ticked() const
{
    std::vector<const db::DownloadTask*> records;
    // Exactly tickedCount_ rows are ticked, so the reserve fits the result.
    records.reserve(tickedCount_);
    for (const auto& [id, row] : rows_) {
        if (row.ticked)
            records.push_back(&row.record);
    }
    return records;
}
