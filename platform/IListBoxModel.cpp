#include "platform/IListBoxModel.h"

#include <algorithm>

void IListBoxModel::append(TextLines lines)
{
    if (lines.empty())
        return;
    const int added = static_cast<int>(lines.count());
    beginInsertRows(QModelIndex(), rows, rows + added - 1);
    blocks.push_back({rows, std::move(lines)});
    rows += added;
    endInsertRows();
}

void IListBoxModel::clear()
{
    beginResetModel();
    blocks.clear();
    rows = 0;
    endResetModel();
}

QString IListBoxModel::line(int row) const
{
    if (row < 0 || row >= rows)
        return {};
    const auto block = std::ranges::upper_bound(blocks, row, {}, &Block::firstRow) - 1;
    const std::string_view text = block->lines.line(static_cast<std::size_t>(row - block->firstRow));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QModelIndex IListBoxModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= rows || column != 0 || parent.isValid())
        return {};
    return createIndex(row, column);
}

int IListBoxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows;
}

QVariant IListBoxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return line(index.row());
    return {};
}
