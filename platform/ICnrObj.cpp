/*
 * Stores a record's text, either as a copy of its own or as borrowed bytes that must outlive it,
 * reports icon changes to the container and supplies callbacks that do nothing unless overridden.
 */
#include "platform/ICnrObj.h"

#include "platform/ICnrCtl.h"

#include <cstring>

namespace {

const char *copyOf(std::string_view text)
{
    auto *bytes = new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    return bytes;
}

} // namespace

ICnrObj::ICnrObj(ICnrCtl &container, std::string_view text, IPointerHandle icon, Branch branch)
    : ICnrObj(container, LastingText{{copyOf(text), text.size()}}, icon, branch)
{
    // The constructor delegated to leaves this false, as it must for borrowed bytes; only the copy
    // made here is the destructor's to free.
    ownsText = true;
}

ICnrObj::ICnrObj(ICnrCtl &container, LastingText text, IPointerHandle icon, Branch branch)
    : owner(&container), textBytes(text.bytes.data()), textLength(static_cast<std::uint32_t>(text.bytes.size())),
      row(notLinked), iconId(icon), branch(branch), ownsText(false)
{}

ICnrObj::~ICnrObj()
{
    if (ownsText)
        delete[] textBytes;
}

QString ICnrObj::displayText() const
{
    return QString::fromUtf8(textBytes, static_cast<qsizetype>(textLength));
}

void ICnrObj::setIcon(IPointerHandle icon)
{
    // Stored before the container is told, so that a view asking for the icon then gets the new
    // one.
    iconId = icon;
    owner->iconChanged(this);
}

void ICnrObj::opened(ICnrCtl &) {}

void ICnrObj::branchExpanded(ICnrCtl &) {}

QString ICnrObj::description() const
{
    return {};
}

bool ICnrObj::emphasized() const
{
    return false;
}

QString ICnrObj::columnText(int) const
{
    return {};
}

QString ICnrObj::columnToolTip(int) const
{
    return {};
}
