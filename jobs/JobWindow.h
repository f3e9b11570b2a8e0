#pragma once

class IListBox;

// What the job's code uses of the main window. The main window implements it; the job's code
// knows nothing else of it.
class JobWindow
{
public:
    // The archiver's output and the program's own lines, each added as the last item.
    virtual IListBox &outputList() = 0;

protected:
    ~JobWindow() = default;
};
