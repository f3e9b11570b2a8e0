#include "platform/IListBoxModel.h"

#include <QGuiApplication>
#include <QPalette>

#include <QFont>

#include <algorithm>

namespace {

// The characters of a line that a row shows at most. The view lays out the whole text of every row
// it draws, which for a path of 100,000 directories takes a good part of a second a row: a longer
// line shows its start and its end, which holds the name, with an ellipsis between. Copies and
// saves take the whole line.
constexpr qsizetype longestShownLine = 2000;
constexpr qsizetype shownStart = 500;

QString shownText(QString line)
{
    if (line.size() <= longestShownLine)
        return line;
    qsizetype end = line.size() - (longestShownLine - shownStart - 1);
    if (line.at(end).isLowSurrogate())
        ++end;
    qsizetype start = shownStart;
    if (line.at(start - 1).isHighSurrogate())
        --start;
    return line.left(start) + QChar(0x2026) + line.mid(end);
}

} // namespace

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

void IListBoxModel::appendMade(std::size_t count, const LineMaker &maker)
{
    if (count == 0)
        return;
    const int added = static_cast<int>(count);
    beginInsertRows(QModelIndex(), rows, rows + added - 1);
    lineMaker = maker;
    rows += added;
    endInsertRows();
}

void IListBoxModel::clear()
{
    beginResetModel();
    blocks.clear();
    lineMaker = nullptr;
    madeLine.clear();
    rows = 0;
    endResetModel();
}

QString IListBoxModel::line(int row) const
{
    const std::string_view text = lineBytes(row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view IListBoxModel::lineBytes(int row) const
{
    if (row < 0 || row >= rows)
        return {};
    if (lineMaker) {
        madeLine = lineMaker(static_cast<std::size_t>(row));
        return madeLine;
    }
    const auto block = std::ranges::upper_bound(blocks, row, {}, &Block::firstRow) - 1;
    return block->lines.line(static_cast<std::size_t>(row - block->firstRow));
}

void IListBoxModel::setLineMarker(LineMarker lineMarker, QColor warning, QColor error)
{
    marker = std::move(lineMarker);
    warningColour = warning;
    errorColour = error;
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0));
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
        return shownText(line(index.row()));
    if (role == Qt::ToolTipRole) {
        // A line too wide for the view is shortened in its middle; the tip shows as much as a row holds.
        const QString description = markData(index.row(), Qt::AccessibleDescriptionRole).toString();
        const QString shown = shownText(line(index.row()));
        return description.isEmpty() ? shown : description + QLatin1String(": ") + shown;
    }
    return markData(index.row(), role);
}

QVariant IListBoxModel::markData(int row, int role) const
{
    const bool marking = role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::AccessibleDescriptionRole;
    if (!marker || !marking)
        return {};
    const LineMark mark = marker(lineBytes(row));
    if (mark.level == LineMark::Level::none)
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        if (mark.level == LineMark::Level::aside)
            return QGuiApplication::palette().color(QPalette::PlaceholderText);
        return mark.level == LineMark::Level::error ? errorColour : warningColour;
    case Qt::FontRole: {
        if (mark.level != LineMark::Level::error)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return mark.description;
    }
}
