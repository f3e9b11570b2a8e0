/*
 * Lets the user save the marks to a file and load them back, and reports what went wrong. save and
 * load ask fileChooser for a path and do nothing without one. saveTo writes at once; loadFrom
 * opens the reader and lets marker draw entries from it, with a second function that sets the
 * buttons again and reports unknown names. enableFor keeps its three conditions in members so that
 * this function can apply them again.
 */
#include "browser/SavedMarks.h"

#include "browser/CatalogueFileDialog.h"
#include "browser/EntryText.h"
#include "browser/MarkedLines.h"
#include "platform/IFrameWindow.h"
#include "platform/IMessageBox.h"
#include "platform/IResourceLibrary.h"

namespace {

constexpr int saveButtonId = 320;
constexpr int loadButtonId = 321;

constexpr int cannotSaveString = 680;
constexpr int cannotReadString = 681;
constexpr int oneUnknownNameString = 682;
constexpr int unknownNamesString = 683;

std::optional<std::string> showSavedMarksDialog(QWidget *owner, bool saving, const std::string &start)
{
    return showFileDialog(owner, start, saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
}

} // namespace

std::string savedMarksStart(const std::string &catalogueFile)
{
    // Without a catalogue file there is no folder or name to build on, so a bare file name is
    // offered.
    if (catalogueFile.empty())
        return "marks.lst";
    const std::size_t slash = catalogueFile.rfind('/');
    const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = catalogueFile.rfind('.');
    // A dot counts only when it comes after the first character of the file name. In "/a/list.cat"
    // leaf is 3 and dot 7, which gives "/a/list.marks". In "/a.b/list" the dot belongs to the
    // folder, and in "/a/.list" it begins the name, so both keep their full text and gain
    // ".marks".
    const std::size_t stemEnd = dot == std::string::npos || dot <= leaf ? catalogueFile.size() : dot;
    return catalogueFile.substr(0, stemEnd) + ".marks";
}

SavedMarks::SavedMarks(IFrameWindow &browser, ICnrCtl &container)
    : fileChooser(showSavedMarksDialog), saveButton(browser, saveButtonId), loadButton(browser, loadButtonId),
      browser(browser), container(container), marker(container)
{
    // Both buttons start disabled, until a later call reports a catalogue or marks.
    enableFor(false, false, false);
}

void SavedMarks::enableFor(bool catalogueShown, bool marked, bool catalogueLoading)
{
    shown = catalogueShown;
    anythingMarked = marked;
    loading = catalogueLoading;
    // Saving needs a mark, loading a shown catalogue. A catalogue load rules out both, and so does
    // isLoading(), which is asked afresh on each call.
    saveButton.enable(anythingMarked && !loading && !isLoading());
    loadButton.enable(shown && !loading && !isLoading());
}

void SavedMarks::save(const std::string &catalogueFile)
{
    if (const std::optional<std::string> path = fileChooser(browser.widget(), true, savedMarksStart(catalogueFile)))
        saveTo(*path);
}

void SavedMarks::load(const std::string &catalogueFile)
{
    if (const std::optional<std::string> path = fileChooser(browser.widget(), false, savedMarksStart(catalogueFile)))
        loadFrom(*path);
}

void SavedMarks::saveTo(const std::string &path)
{
    if (const SystemResult<void> saved = saveMarks(container, path); !saved.succeeded())
        IMessageBox(browser.widget())
            .show(IResourceLibrary::loadFailureString(cannotSaveString, path, saved.error), IMessageBox::Style::error);
}

void SavedMarks::loadFrom(const std::string &path)
{
    // A list that cannot be opened ends here, before the buttons or the marker are touched.
    if (const SystemResult<void> opened = reader.open(path); !opened.succeeded()) {
        IMessageBox(browser.widget())
            .show(IResourceLibrary::loadFailureString(cannotReadString, path, opened.error), IMessageBox::Style::error);
        return;
    }
    // The reader holds one list at a time, and opening another would reset its position and count,
    // so neither button can be used until the function below sets them again.
    saveButton.disable();
    loadButton.disable();
    // The path is captured by value, so the report does not depend on the caller's string still
    // being there.
    marker.start([this](CatalogueEntry &entry) { return reader.next(entry); },
                 [this, path] {
                     // Reads the members and not values captured at the start, so that a change
                     // made through enableFor in the meantime counts. It comes before the report,
                     // so the buttons are set before the message shows.
                     enableFor(shown, anythingMarked, loading);
                     reportUnknownNames(path);
                 });
}

void SavedMarks::reportUnknownNames(const std::string &path)
{
    // The count is that of the last list opened, since open sets it back to zero.
    const std::size_t unknown = reader.unknownNames();
    if (unknown == 0)
        return;
    const QString file = QString::fromLocal8Bit(path);
    // The string for a single name takes only the file; the one for several takes the count first
    // and then the file.
    const QString text =
        unknown == 1 ? IResourceLibrary::loadString(oneUnknownNameString).arg(file)
                     : IResourceLibrary::loadString(unknownNamesString).arg(withThousandsSeparators(unknown), file);
    IMessageBox(browser.widget()).show(text, IMessageBox::Style::warning);
}
