#pragma once

#include <QMetaObject>

#include <vector>

class ICheckBox;

// Receives the clicks on the check boxes it handles events for: each time the user clicks one
// (with the mouse or the space bar), after its check mark has changed. Setting the mark from
// the program is no click. Use on the user-interface thread.
class ISelectHandler
{
public:
    ISelectHandler(const ISelectHandler &) = delete;
    ISelectHandler &operator=(const ISelectHandler &) = delete;

    void handleEventsFor(ICheckBox &checkBox);
    // Stops receiving the clicks of every check box.
    void stopHandlingEvents();

protected:
    ISelectHandler() = default;
    // Ends the handling, so that no click reaches a half-destroyed handler.
    virtual ~ISelectHandler();

    virtual void selected(ICheckBox &checkBox) = 0;

private:
    std::vector<QMetaObject::Connection> connections;
};
