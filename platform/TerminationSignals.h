#pragma once

#include "platform/system/UniqueFd.h"

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread, so that the end of a
// desktop session, Ctrl+C in a terminal or a closed terminal take the program's ordinary way out
// instead of ending it where it stands. The handler only writes the signal's number into a pipe;
// the user-interface thread reads it in its event loop. One object at a time; the previous
// handlers come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(int signalNumber)>;

    explicit TerminationSignals(Handler handler);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe or a handler could not be set up: the signals then end the program.
    bool isValid() const { return valid; }

private:
    void readSignals();

    Handler handler;
    UniqueFd readEnd;
    UniqueFd writeEnd;
    std::unique_ptr<QSocketNotifier> notifier;
    bool valid = false;
};
