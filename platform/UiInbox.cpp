#include "platform/UiInbox.h"

#include <QCoreApplication>

UiInboxBase::UiInboxBase()
{
    // An inbox may be made on any thread; its queued calls run on the user-interface thread.
    if (const QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

void UiInboxBase::wake()
{
    if (QCoreApplication::instance() != nullptr)
        QMetaObject::invokeMethod(this, "drainQueued", Qt::QueuedConnection);
}
