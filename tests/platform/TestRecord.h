#pragma once

#include "platform/ICnrCtl.h"

#include <functional>
#include <string>
#include <vector>

// A container record that counts its callbacks and its deletion; its expansion may add records.
class TestRecord : public ICnrObj
{
public:
    using Expansion = std::function<void(TestRecord &record, ICnrCtl &container)>;

    TestRecord(ICnrCtl &container, std::string_view text, Expansion expansion = {}, int *deletions = nullptr)
        : ICnrObj(container, text, 2), expansion(std::move(expansion)), deletions(deletions)
    {}
    ~TestRecord() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    void opened(ICnrCtl &) override { ++openings; }
    void branchExpanded(ICnrCtl &container) override
    {
        ++expansions;
        if (expansion)
            expansion(*this, container);
    }
    QString description() const override { return QStringLiteral("opened %1 times").arg(openings); }

    int openings = 0;
    int expansions = 0;

private:
    Expansion expansion;
    int *deletions;
};

// The texts of the records that a cursor walks, in its order.
inline std::vector<std::string> textsOf(const ICnrCtl &container, ICnrCtl::ObjectCursor::Walk walk,
                                        const ICnrObj *of = nullptr)
{
    std::vector<std::string> texts;
    ICnrCtl::ObjectCursor cursor(container, walk, of);
    while (ICnrObj *record = cursor.next())
        texts.emplace_back(record->text());
    return texts;
}
