#pragma once

#include "platform/HelpTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <atomic>

class IFrameWindow;
class QTextBrowser;

// 1 when the help library Kobrant.hlp could be opened at start; the Help buttons are disabled
// while it is 0.
extern std::atomic<int> helpAvailable;

// The help window: a window of its own with the pages of a help library, Back, Forward and
// Contents. It is associated with a frame window and serves it and every window that frame owns:
// their F1 and Help buttons show the page that the help table gives for their dialog template, or
// the library's contents page "index.html" when the table names none.
//
// A help library is a Qt binary resource file of HTML pages, registered under a root of its own.
// Links between its pages are followed; a link that leads outside the library opens nothing, and
// a page can take pictures and style sheets from the library only.
//
// Help asked for while a modal window is open shows above that window and stays usable with it:
// the modal window keeps only the windows below it waiting.
class IHelpWindow : public QObject
{
    Q_OBJECT

public:
    // The root under which the help library's pages are found, "qrc:/kobrant-help/".
    static QUrl libraryRoot();

    // A help window, not shown, for help table `helpTableId` of the resource library, associated
    // with `associated` for as long as both exist. A missing or damaged table leaves every window
    // with the contents page.
    IHelpWindow(int helpTableId, IFrameWindow &associated);
    ~IHelpWindow() override;

    IHelpWindow(const IHelpWindow &) = delete;
    IHelpWindow &operator=(const IHelpWindow &) = delete;

    // Adds the help library file `library` (a path, relative to the current directory or not); a
    // window takes one library. False when the file is not a regular file, cannot be read, is larger
    // than 64 MiB, is not a sound resource file (ResourceFileCheck.h) or has no contents page: the window then has no
    // pages and shows nothing.
    bool addLibraries(const QString &library);
    // Titles the window with string `stringId` of the resource library.
    void setTitle(int stringId);

    // Shows the page for the window built from dialog template `templateId`. The pages are those of
    // the resource library's language, in the help library's folder of that language
    // ("de/main.html"), when the help library has that language's contents page; else the English.
    void showWindowHelp(int templateId);
    // Shows the contents page.
    void showContents();

    QWidget *widget() const { return frame; }
    QTextBrowser *browser() const { return pages; }
    // The page shown, a URL below libraryRoot(); empty before the first.
    QUrl currentPage() const;

private:
    void buildFrame();
    bool hasPage(const QUrl &page) const;
    void showPage(const QUrl &page);
    void follow(const QUrl &link);
    void present();

    HelpTable table;
    // Where the pages of the language shown are: libraryRoot(), or its folder of the language.
    QUrl pagesRoot = libraryRoot();
    // The help library's bytes, registered from memory; empty until a library is added.
    QByteArray libraryData;
    QPointer<QWidget> frame;
    QTextBrowser *pages = nullptr;
    // The window the help window first opens over.
    QPointer<QWidget> associatedFrame;
    bool placed = false;
};
