/*
 * Runs the file dialogs and works out where they start. catalogueDialogStart turns a mask and the
 * last folder into a start path, which showFileDialog hands to startCatalogueDialogFrom before it
 * shows the dialog. Paths are converted between the local encoding and QString on the way in and
 * out.
 */
#include "browser/CatalogueFileDialog.h"

#include "platform/IResourceLibrary.h"

#include <QFileDialog>
#include <QFileInfo>

std::string catalogueFileName;

namespace {

constexpr int allFilesString = 555;

} // namespace

void startCatalogueDialogFrom(QFileDialog &dialog, const std::string &mask)
{
    const QFileInfo start(QString::fromLocal8Bit(mask));
    const QString name = start.fileName();
    dialog.setDirectory(start.absolutePath());
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) || name.contains(QLatin1Char('['))) {
        // The mask's own pattern comes first, which makes it the filter in force when the dialog
        // opens; the second lets the user see the other files.
        dialog.setNameFilters({name, IResourceLibrary::loadString(allFilesString)});
    } else if (!name.isEmpty()) {
        dialog.selectFile(start.absoluteFilePath());
    }
}

std::string catalogueDialogStart(const std::string &mask, const std::string &lastFolder)
{
    const std::string::size_type slash = mask.rfind('/');
    const bool ownFolder = slash != std::string::npos && slash != 0;
    if (ownFolder || lastFolder.empty())
        return mask;
    const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    return lastFolder + (lastFolder.ends_with('/') ? "" : "/") + pattern;
}

std::optional<std::string> showFileDialog(QWidget *owner, const std::string &start, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    startCatalogueDialogFrom(dialog, start);
    if (owner != nullptr) {
        // The dialog has not been shown yet, so it must be sized first for its width and height to
        // serve in centring it.
        dialog.adjustSize();
        const QRect area = owner->frameGeometry();
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QByteArray path = dialog.selectedFiles().constFirst().toLocal8Bit();
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

std::optional<std::string> showCatalogueFileDialog(QWidget *owner, const std::string &mask)
{
    return showFileDialog(owner, mask, QFileDialog::AcceptOpen);
}
