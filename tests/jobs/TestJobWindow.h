#pragma once

#include "jobs/OutputWindow.h"
#include "platform/IListBox.h"
#include "tests/support/TestApplication.h"

#include <QListView>

// The part of the main window that the job's code uses: a list box over a list view.
class TestJobWindow final : public OutputWindow
{
public:
    IListBox &outputList() override { return list; }

    QStringList lines() const
    {
        QStringList texts;
        for (int index = 0; index < list.count(); ++index)
            texts.append(list.itemText(index));
        return texts;
    }

private:
    QApplication &application = ensureTestApplication();
    QListView view;
    IListBox list{&view};
};
