#pragma once

class IListBox;

// What the output reader and the tape step use of the main window: its output list.
class OutputWindow
{
public:
    // The archiver's output and the program's own lines, each added as the last item.
    virtual IListBox &outputList() = 0;

protected:
    ~OutputWindow() = default;
};
