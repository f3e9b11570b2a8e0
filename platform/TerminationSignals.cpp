#include "platform/TerminationSignals.h"

#include "platform/system/FileIo.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array caughtSignals{SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the signal handler; -1 while no object is there.
std::atomic<int> signalWriteEnd{-1};
std::array<struct sigaction, caughtSignals.size()> previousActions{};
std::array<bool, caughtSignals.size()> installed{};

extern "C" void noteSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signalNumber);
    // The write end does not block: when the pipe is full, signals are already waiting to be read.
    [[maybe_unused]] const ssize_t ignored = write(signalWriteEnd.load(), &number, 1);
    errno = savedErrno;
}

// A signal that the program was started with ignored stays ignored: a Kobrant started with nohup
// goes on after a hang-up, as its user asked.
bool installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < caughtSignals.size(); ++index) {
        struct sigaction &previous = previousActions[index];
        if (sigaction(caughtSignals[index], nullptr, &previous) != 0)
            return false;
        if (previous.sa_handler == SIG_IGN)
            continue;
        if (sigaction(caughtSignals[index], &action, nullptr) != 0)
            return false;
        installed[index] = true;
    }
    return true;
}

void restoreHandlers()
{
    for (std::size_t index = 0; index < caughtSignals.size(); ++index) {
        if (installed[index])
            sigaction(caughtSignals[index], &previousActions[index], nullptr);
        installed[index] = false;
    }
}

} // namespace

TerminationSignals::TerminationSignals(Handler handler) : handler(std::move(handler))
{
    int ends[2];
    if (signalWriteEnd.load() >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    signalWriteEnd.store(writeEnd.get());
    notifier = std::make_unique<QSocketNotifier>(readEnd.get(), QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    valid = installHandlers();
    if (!valid) {
        restoreHandlers();
        signalWriteEnd.store(-1);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!writeEnd.valid())
        return;
    restoreHandlers();
    signalWriteEnd.store(-1);
    notifier.reset();
}

void TerminationSignals::readSignals()
{
    std::array<unsigned char, 64> numbers{};
    ssize_t count = 0;
    while ((count = readSome(readEnd.get(), numbers.data(), numbers.size())) > 0) {
        for (ssize_t index = 0; index < count; ++index)
            handler(numbers[static_cast<std::size_t>(index)]);
    }
}
