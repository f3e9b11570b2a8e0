#include "tests/support/TestApplication.h"

#include "platform/IResourceLibrary.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<QApplication> application;

// The application goes when the tests end, before the exit handlers take Qt's own globals:
// left to them, its destruction would come too late and crash.
class ApplicationEnvironment : public testing::Environment
{
public:
    void TearDown() override { application.reset(); }
};

[[maybe_unused]] testing::Environment *const applicationEnvironment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace

QApplication &ensureTestApplication()
{
    if (application)
        return *application;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kobrant-tests";
    static char *argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    return *application;
}

bool loadBuiltResourceLibrary(const QString &language)
{
    return IResourceLibrary::load(QStringLiteral(KOBRANT_PROGRAM_DIR "/Kobrant.dll"), language);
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

void pumpEventsUntil(const std::function<bool()> &done)
{
    // The timer wakes the loop now and then to look at `done` again.
    QTimer tick;
    tick.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void runOffUiThread(const std::function<void()> &work)
{
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished.store(true);
    });
    pumpEventsUntil([&] { return finished.load(); });
    worker.join();
}
