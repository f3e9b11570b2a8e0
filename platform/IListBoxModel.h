#pragma once

#include "platform/LineMark.h"
#include "platform/TextLines.h"

#include <QAbstractListModel>
#include <QColor>

#include <functional>
#include <string>
#include <vector>

// The lines of a list box, in the order in which they were added. They are kept as UTF-8 in the
// blocks in which they came and made into text only when the view asks for a row, so a million
// lines take little more memory than their bytes; or, made lines, not kept at all but made by a
// function of the list's owner for each row the view asks for. Adding a block announces one range of rows.
// User-interface thread only; IListBox hands calls from other threads over.
class IListBoxModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Makes the text of made line `index` (counted among the made lines) when it is asked for.
    using LineMaker = std::function<std::string(std::size_t index)>;

    void append(TextLines lines);
    // Adds `count` lines that `maker` makes, numbered on from the made lines before: the list
    // keeps no text of theirs. A list takes its lines either as text or made, never both.
    void appendMade(std::size_t count, const LineMaker &maker);
    void clear();
    QString line(int row) const;
    // The bytes of line `row`, valid until the list changes or the next call; empty when there is
    // no such line.
    std::string_view lineBytes(int row) const;

    // Lines that the marker marks are drawn in `warningColour` or, bold, in `errorColour`; asides
    // in the palette's greyed text colour.
    void setLineMarker(LineMarker marker, QColor warningColour, QColor errorColour);

    // The view asks for the index of every row each time it lays itself out: this one answers
    // without the checks of the base class, which cost two more virtual calls a row.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Block
    {
        int firstRow;
        TextLines lines;
    };

    QVariant markData(int row, int role) const;

    std::vector<Block> blocks;
    LineMaker lineMaker;
    // The text of the made line asked for last.
    mutable std::string madeLine;
    int rows = 0;
    LineMarker marker;
    QColor warningColour;
    QColor errorColour;
};
