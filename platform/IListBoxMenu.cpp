/*
 * Gives a list view its context menu and the matching keys, and carries out the entries. The
 * constructor hangs three actions on the view, and triggering one calls back into this object.
 * Copying takes the selected rows from the view and their text from the model; saving asks
 * `fileChooser` for a path, then streams the model's bytes to it. A failed save travels back as an
 * error text and ends in a message box.
 */
#include "platform/IListBoxMenu.h"

#include "platform/IListBoxModel.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QListView>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The file is written in pieces of this size, not line by line.
constexpr std::size_t writeChunk = 1024 * 1024;

constexpr int saveTitleString = 553;
constexpr int textFilesString = 554;
constexpr int allFilesString = 555;
constexpr int copyString = 556;
constexpr int selectAllString = 557;
constexpr int saveAsString = 558;
constexpr int saveFailedString = 559;

std::optional<QString> showSaveDialog(QWidget *owner)
{
    const QString filters = IResourceLibrary::loadString(textFilesString) + QStringLiteral(";;") +
                            IResourceLibrary::loadString(allFilesString);
    const QString path =
        QFileDialog::getSaveFileName(owner, IResourceLibrary::loadString(saveTitleString), QString(), filters);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The selected rows as ranges in their order, each row once however the user selected it.
std::vector<std::pair<int, int>> selectedRows(const QItemSelection &selection)
{
    // Sorted ranges that overlap or touch become one: 5-7, 0-2 and 2-4 sort to 0-2, 2-4, 5-7 and
    // merge to 0-7, so row 2 is copied once.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange &range : selection)
        ranges.emplace_back(range.top(), range.bottom());
    std::ranges::sort(ranges);
    std::vector<std::pair<int, int>> merged;
    for (const auto &range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    return merged;
}

QAction *addAction(QListView *view, const QString &text, const QKeySequence &keys, std::function<void()> triggered)
{
    auto *action = new QAction(text, view);
    action->setShortcut(keys);
    // The keys work only while the view itself has the focus, so several lists in one window can
    // share them.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, view, std::move(triggered));
    view->addAction(action);
    return action;
}

} // namespace

IListBoxMenu::IListBoxMenu(QListView *view, const IListBoxModel *model)
    : QObject(view), fileChooser(showSaveDialog), view(view), model(model)
{
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(view, IResourceLibrary::loadString(copyString), QKeySequence::Copy, [this] { copy(); });
    addAction(view, IResourceLibrary::loadString(selectAllString), QKeySequence::SelectAll, [this] { selectAll(); });
    addAction(view, IResourceLibrary::loadString(saveAsString), QKeySequence(), [this] { saveAs(); });
}

void IListBoxMenu::copy() const
{
    QStringList lines;
    for (const auto &[first, last] : selectedRows(view->selectionModel()->selection())) {
        for (int row = first; row <= last; ++row)
            lines += model->line(row);
    }
    // With nothing selected the clipboard keeps what it held.
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void IListBoxMenu::selectAll() const
{
    view->selectAll();
}

void IListBoxMenu::saveAs() const
{
    const std::optional<QString> path = fileChooser(view->window());
    if (!path)
        return;
    QString error;
    // The two-argument `arg` fills both places in one pass, so a "%2" within the path stays as it
    // is.
    if (!writeLines(*path, error))
        IMessageBox(view->window())
            .show(IResourceLibrary::loadString(saveFailedString).arg(QDir::toNativeSeparators(*path), error),
                  IMessageBox::Style::error);
}

bool IListBoxMenu::writeLines(const QString &path, QString &error) const
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    std::string chunk;
    const auto writeChunkOut = [&file, &chunk, &written] {
        // Once `written` is false it stays false and nothing more is written, which keeps the
        // first failure's text for `errorString`.
        written =
            written && file.write(chunk.data(), static_cast<qint64>(chunk.size())) == static_cast<qint64>(chunk.size());
        chunk.clear();
    };
    // Counted after the chooser has returned, so lines added while it was open are saved too.
    const int rows = model->rowCount();
    for (int row = 0; row < rows && written; ++row) {
        // Appending copies the bytes at once, as the next `lineBytes` call may invalidate them.
        chunk += model->lineBytes(row);
        chunk += '\n';
        if (chunk.size() >= writeChunk)
            writeChunkOut();
    }
    // Writes the remainder below the chunk size; an empty list gives an empty file.
    writeChunkOut();
    if (written && file.commit())
        return true;
    error = file.errorString();
    file.cancelWriting();
    return false;
}
