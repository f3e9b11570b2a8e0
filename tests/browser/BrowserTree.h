#pragma once

#include "browser/DirectoryItem.h"
#include "browser/FileItem.h"
#include "browser/MarkCounts.h"
#include "catalogue/Catalogue.h"
#include "platform/ICnrCtl.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include <string>
#include <vector>

// Reading and driving the browser's tree in tests.

// One line per record below `of`, depth first: its text, indented by two blanks a level, and
// its mark: "src/ (2)" for a partly marked directory, "a.c (1)" for a marked file.
inline void describeRecords(const ICnrCtl &container, const ICnrObj *of, int depth, std::vector<std::string> &lines)
{
    ICnrCtl::ObjectCursor children(container, ICnrCtl::ObjectCursor::Walk::children, of);
    while (ICnrObj *record = children.next()) {
        const auto *item = static_cast<const BrowserItem *>(record);
        const bool isDirectory = item->kind() == BrowserItem::Kind::directory;
        lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::string(item->text()) +
                        (isDirectory ? "/" : "") + " (" + std::to_string(item->markState()) + ")");
        describeRecords(container, record, depth + 1, lines);
    }
}

inline std::vector<std::string> recordLines(const ICnrCtl &container)
{
    std::vector<std::string> lines;
    describeRecords(container, nullptr, 0, lines);
    return lines;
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
inline QModelIndex viewIndexOf(const QTreeView &view, const ICnrObj *record, const QModelIndex &parent = {})
{
    const QAbstractItemModel &model = *view.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.internalPointer() == record)
            return index;
        const QModelIndex below = viewIndexOf(view, record, index);
        if (below.isValid())
            return below;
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
}
