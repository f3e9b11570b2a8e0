#include "platform/ICnrObj.h"

#include "platform/ICnrCtl.h"

#include <cstring>

ICnrObj::ICnrObj(ICnrCtl &container, std::string_view text, IPointerHandle icon, Branch branch)
    : owner(&container), textBytes(std::make_unique_for_overwrite<char[]>(text.size())),
      textLength(static_cast<std::uint32_t>(text.size())), row(notLinked), iconId(icon), branch(branch)
{
    std::memcpy(textBytes.get(), text.data(), text.size());
}

ICnrObj::~ICnrObj() = default;

QString ICnrObj::displayText() const
{
    return QString::fromUtf8(textBytes.get(), static_cast<qsizetype>(textLength));
}

void ICnrObj::setIcon(IPointerHandle icon)
{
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
