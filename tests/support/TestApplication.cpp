#include "tests/support/TestApplication.h"

#include "platform/IResourceLibrary.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <memory>

void ensureTestApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kobrant-tests";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
}

bool loadBuiltResourceLibrary()
{
    return IResourceLibrary::load(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"));
}

void whenEventLoopRuns(const std::function<bool()> &check)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        if (check())
            timer->deleteLater();
    });
    timer->start();
}
