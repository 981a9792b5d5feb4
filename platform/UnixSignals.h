#pragma once

#include <QObject>

namespace tindral {

// Turns SIGTERM, SIGINT and SIGHUP into a clean quit of the Qt event loop, in every state.
// A thread of its own takes the signal, so it is heard while the main thread is busy: the
// event loop is asked to quit at once (what is pending is saved on the way out, as at any
// quit); when the application has not ended `graceSeconds` later (a long job holds the main
// thread), or at a second signal, the writes handed to the background writer are finished,
// for `finishSeconds` at most, and the process ends by the signal. So it ends within two
// seconds of the first signal.
class UnixSignals : public QObject {
    Q_OBJECT
public:
    static constexpr double graceSeconds = 1.3;
    static constexpr double finishSeconds = 0.5;

    // Installs the handlers; `received` is emitted on the main thread for the first signal.
    static void quitOnTermination(QObject* parent);
    ~UnixSignals() override;

signals:
    void received(int signal);

private:
    explicit UnixSignals(QObject* parent);
};

} // namespace tindral
