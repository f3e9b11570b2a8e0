#pragma once

#include "platform/LineMark.h"
#include "platform/TextLines.h"

#include <QAbstractListModel>
#include <QColor>

#include <vector>

// The lines of a list box, in the order in which they were added. They are kept as UTF-8 in the
// blocks in which they came and made into text only when the view asks for a row, so a million
// lines take little more memory than their bytes. Adding a block announces one range of rows.
// User-interface thread only; IListBox hands calls from other threads over.
class IListBoxModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void append(TextLines lines);
    void clear();
    QString line(int row) const;
    // The bytes of line `row`, valid until the list changes; empty when there is no such line.
    std::string_view lineBytes(int row) const;

    // Lines that the marker marks are drawn in `warningColour` or, bold, in `errorColour`.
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
    int rows = 0;
    LineMarker marker;
    QColor warningColour;
    QColor errorColour;
};
