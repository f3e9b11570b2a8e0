#include "platform/UiThread.h"

#include <QCoreApplication>
#include <QThread>

bool isUiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

void runOnUiThread(const std::function<void()> &operation)
{
    if (isUiThread()) {
        operation();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), operation, Qt::BlockingQueuedConnection);
}
