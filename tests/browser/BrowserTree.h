#pragma once

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "browser/MarkCounts.h"
#include "catalogue/Catalogue.h"
#include "platform/ICnrCtl.h"
#include "platform/ICnrModel.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include <string>
#include <vector>

// Reading and driving the browser's tree in tests.

// One line per record, depth first: its text, indented by two blanks a level, and its mark:
// "src/ (2)" for a partly marked directory, "a.c (1)" for a marked file. Without recursion, for
// trees as deep as a path is long.
inline std::vector<std::string> recordLines(const ICnrCtl &container)
{
    std::vector<std::string> lines;
    std::vector<ICnrCtl::ObjectCursor> levels;
    levels.emplace_back(container, ICnrCtl::ObjectCursor::Walk::children, nullptr);
    while (!levels.empty()) {
        ICnrObj *record = levels.back().next();
        if (record == nullptr) {
            levels.pop_back();
            continue;
        }
        const auto *item = static_cast<const BrowserItem *>(record);
        const bool isDirectory = item->kind() == BrowserItem::Kind::directory;
        lines.push_back(std::string((levels.size() - 1) * 2, ' ') + std::string(item->text()) +
                        (isDirectory ? "/" : "") + " (" + std::to_string(item->markState()) + ")");
        levels.emplace_back(container, ICnrCtl::ObjectCursor::Walk::children, record);
    }
    return lines;
}

// The records whose branches the view shows open, depth first, each as its chain of texts from
// the top ("src/lib").
inline std::vector<std::string> openBranches(const QTreeView &view)
{
    const QAbstractItemModel &model = *view.model();
    std::vector<std::string> open;
    std::vector<std::pair<QModelIndex, std::string>> pending{{QModelIndex(), std::string()}};
    while (!pending.empty()) {
        const auto [parent, chain] = pending.back();
        pending.pop_back();
        for (int row = model.rowCount(parent) - 1; row >= 0; --row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (!view.isExpanded(index))
                continue;
            const std::string text = index.data().toString().toStdString();
            pending.emplace_back(index, chain.empty() ? text : chain + '/' + text);
        }
        if (parent.isValid())
            open.push_back(chain);
    }
    return open;
}

// The record at a "/"-separated chain of record texts from the top, as "src/lib/a.c".
inline BrowserItem *recordAt(const ICnrCtl &container, const std::string &chain)
{
    const ICnrObj *parent = nullptr;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = chain.find('/', start);
        const std::string text = chain.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        ICnrCtl::ObjectCursor children(container, ICnrCtl::ObjectCursor::Walk::children, parent);
        ICnrObj *found = nullptr;
        while (ICnrObj *record = children.next()) {
            if (record->text() == text) {
                found = record;
                break;
            }
        }
        if (found == nullptr || slash == std::string::npos || slash + 1 == chain.size())
            return static_cast<BrowserItem *>(found);
        parent = found;
        start = slash + 1;
    }
}

// The view's index of `record`, found by walking the rows the view knows.
inline QModelIndex viewIndexOf(const QTreeView &view, const ICnrObj *record)
{
    const QAbstractItemModel &model = *view.model();
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (ICnrModel::recordAt(index) == record)
                return index;
            pending.push_back(index);
        }
    }
    return {};
}

inline std::pair<int, int> markCounts()
{
    return {markedDirectoryCount.load(), markedFileCount.load()};
}

// Builds the catalogue from paths: "a/b/" makes directories, "a/b/c.txt" files a file.
inline void makeCatalogue(const std::vector<std::string> &paths)
{
    clearCatalogue();
    for (const std::string &path : paths) {
        if (path.ends_with('/'))
            createDirectoryPath(path);
        else
            addFilePath(path);
    }
    computeDirectoryTotals();
}
