#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ICnrCtl;

// The number of an icon of the resource library, as a record shows it.
using IPointerHandle = std::uint8_t;

// A record of a container: a text of bytes and an icon on the screen, and the callbacks through
// which the container reports what the user did with it. A record is made for one container,
// which owns it once it is added and deletes it with every other record.
//
// A container may hold a million records, so a record keeps only what it must: its text (in one
// allocation of its own, or none where it shows a text that outlives it), its place in the tree,
// and the icon by number. Records of a folder of many may be made in one block (ICnrBlock).
class ICnrObj
{
public:
    // Whether records may ever go below a record. The view asks a record that takes none
    // nothing about its branch, which makes laying out many of them cheaper.
    enum class Branch : std::uint8_t { possible, never };

    // Bytes that stay where they are for as long as the record lives: the record shows them
    // without a copy of its own.
    struct LastingText
    {
        std::string_view bytes;
    };

    ICnrObj(ICnrCtl &container, std::string_view text, IPointerHandle icon, Branch branch = Branch::possible);
    ICnrObj(ICnrCtl &container, LastingText text, IPointerHandle icon, Branch branch = Branch::possible);
    virtual ~ICnrObj();

    ICnrObj(const ICnrObj &) = delete;
    ICnrObj &operator=(const ICnrObj &) = delete;

    ICnrCtl &container() const { return *owner; }
    std::string_view text() const { return {textBytes, textLength}; }
    // The text as the view shows it: the bytes read as UTF-8.
    virtual QString displayText() const;
    IPointerHandle icon() const { return iconId; }
    bool takesChildren() const { return branch == Branch::possible; }
    // Shows another icon; the container's view learns of it (in a batch while one is open).
    void setIcon(IPointerHandle icon);

    // Enter or a double click on the record.
    virtual void opened(ICnrCtl &container);
    // The user opened the record's branch.
    virtual void branchExpanded(ICnrCtl &container);
    // What the record's state is, in words, for its tool tip and assistive technology.
    virtual QString description() const;
    // Whether the record's text stands out from the others: the view draws it in italics.
    virtual bool emphasized() const;
    // The text and the tool tip of a column after the first, which shows text() and the icon;
    // made when the view asks, so that a record keeps no text of its own for them.
    virtual QString columnText(int column) const;
    virtual QString columnToolTip(int column) const;

private:
    friend class ICnrModel;

    // The children of a record that has any, and how many of them the view has been told of.
    static constexpr std::uint32_t notLinked = UINT32_MAX;

    struct ChildList
    {
        std::vector<ICnrObj *> records;
        // Whether each record takes no children, beside it, so that the view learns it for every
        // row it lays out without reaching into the record.
        std::vector<bool> leaves;
        std::uint32_t announced = 0;
    };

    ICnrCtl *owner;
    ICnrObj *parent = nullptr;
    std::unique_ptr<ChildList> children;
    const char *textBytes;
    std::uint32_t textLength;
    std::uint32_t row; // notLinked until the container has put the record into its tree
    IPointerHandle iconId;
    Branch branch;
    // How many records lie above it, up to the largest number the field holds.
    std::uint16_t level = 0;
    // Whether the record deletes its text; whether it lives in a block, which deletes it.
    bool ownsText : 1;
    bool inBlock : 1 = false;
};
