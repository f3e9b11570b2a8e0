/*
 * Keeps the Qt connections of the handled check boxes, so that their clicks reach selected() and
 * can be cut off together.
 */
#include "platform/ISelectHandler.h"

#include "platform/ICheckBox.h"

#include <QCheckBox>

ISelectHandler::~ISelectHandler()
{
    stopHandlingEvents();
}

void ISelectHandler::handleEventsFor(ICheckBox &checkBox)
{
    // The lambda refers to `checkBox` itself, which must therefore outlive the connection.
    // Handling the same box twice gives two calls for each click.
    connections.push_back(QObject::connect(checkBox.widget(), &QCheckBox::clicked, checkBox.widget(),
                                           [this, &checkBox] { selected(checkBox); }));
}

void ISelectHandler::stopHandlingEvents()
{
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    connections.clear();
}
