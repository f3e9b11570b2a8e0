#pragma once

#include "catalogue/Catalogue.h"
#include "platform/ICnrCtl.h"

#include <cstdint>
#include <string>

// The icons of the resource library that show a record's kind and mark.
constexpr IPointerHandle directoryIcon = 2;
constexpr IPointerHandle fileIcon = 3;
constexpr IPointerHandle partlyMarkedDirectoryIcon = 4;
constexpr IPointerHandle markedDirectoryIcon = 5;
constexpr IPointerHandle markedFileIcon = 6;
// The entries other than directories and regular files: each kind's icon, and its marked one
// next to it.
constexpr IPointerHandle symbolicLinkIcon = 7;
constexpr IPointerHandle markedSymbolicLinkIcon = 8;
constexpr IPointerHandle hardLinkIcon = 9;
constexpr IPointerHandle markedHardLinkIcon = 10;
constexpr IPointerHandle namedPipeIcon = 11;
constexpr IPointerHandle markedNamedPipeIcon = 12;
constexpr IPointerHandle characterDeviceIcon = 13;
constexpr IPointerHandle markedCharacterDeviceIcon = 14;
constexpr IPointerHandle blockDeviceIcon = 15;
constexpr IPointerHandle markedBlockDeviceIcon = 16;
constexpr IPointerHandle socketIcon = 17;
constexpr IPointerHandle markedSocketIcon = 18;

// The columns of the browser's tree after the names.
constexpr int sizeColumn = 1;
constexpr int modifiedColumn = 2;

// A line of the catalogue browser's tree, a directory or a file of any kind (a regular file, a
// link, a pipe, a device, a socket), which carries the user's mark and shows the entry's size (a
// directory's: all files below it) and modification time.
// Opening it (Enter or a double click) toggles the mark: it spreads to every record below a
// directory and up to the directories above. An entry the last compare found different or
// missing shows in italics, with the archiver's words in its tool tip; the directories above it
// tell of it in theirs.
class BrowserItem : public ICnrObj
{
public:
    enum class Kind : std::uint8_t { directory = 1, file = 2 };
    enum MarkState : std::uint8_t { unmarked = 0, marked = 1, partlyMarked = 2 };

    Kind kind() const { return itemKind; }
    MarkState markState() const { return mark; }
    // Moves the record to `state`, keeping its icon and the marked counts; a state the record
    // cannot take changes nothing.
    virtual void setMarkState(int state) = 0;

    const EntryDetails &details() const { return *entryDetails; }
    // What details().kind says, kept in the record.
    EntryKind entryKind() const { return kindOfEntry; }

    // The name as displayedName shows it: escapes for bytes that would not show, or not apart.
    QString displayText() const override;
    void opened(ICnrCtl &container) override;
    // The mark in words, after the kind of an entry that is no directory or regular file
    // ("symbolic link to ../x"), and the words of the last compare when it found the entry
    // different, or for a directory that it found a difference below.
    QString description() const override;
    // An entry the last compare found different or missing.
    bool emphasized() const override;
    // The entry's path from the top of the catalogue, "src/main.c"; a directory's without its "/".
    std::string entryPath() const;
    // The path of the directory the entry lies in, "src/" (empty at the top), made by walking up
    // the records above it.
    std::string pathAbove() const;
    QString columnText(int column) const override;
    QString columnToolTip(int column) const override;

protected:
    // `name` and `details` are the catalogue's, which stays where it is while the record lives.
    BrowserItem(ICnrCtl &container, std::string_view name, IPointerHandle icon, Kind kind, const EntryDetails &details);

    void changeMark(MarkState state, IPointerHandle icon);

private:
    // The kind of a file that is no regular file in words, with a link's target; else empty.
    QString kindWords() const;
    void updateDirectoriesAbove(ICnrCtl &container, MarkState oldState);
    void markEverythingBelow(ICnrCtl &container, MarkState state);

    // The small fields first: they fit into the room that ICnrObj leaves at its end. The kind
    // of the entry is kept beside the mark, which shows it in its icon: a walk that marks a
    // million records reads no catalogue entry.
    Kind itemKind;
    MarkState mark = unmarked;
    EntryKind kindOfEntry;
    const EntryDetails *entryDetails;
};
