#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// The handler's end [0] and the event loop's end [1] of the self-pipe; made once, kept for the process.
int signalSockets[2] = {-1, -1};

extern "C" void onTerminationSignal(int number) {
    // Only async-signal-safe calls here; the event loop does the rest.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

bool makeSockets() {
    if (signalSockets[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return false;
    // A full buffer must never block the handler; one byte already waiting is enough.
    ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(signalSockets[1], F_SETFL, ::fcntl(signalSockets[1], F_GETFL) | O_NONBLOCK);
    return true;
}

const int handledSignals[] = {SIGTERM, SIGHUP};
// What the two signals did before the first closer took them over; given back when the last one goes.
struct sigaction previousActions[2];
bool previousSaved = false;

void installHandlers() {
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second signal of a kind takes the default action and ends a hanging close.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 2; ++i)
        ::sigaction(handledSignals[i], &action, previousSaved ? nullptr : &previousActions[i]);
    previousSaved = true;
}

void restoreHandlers() {
    if (!previousSaved)
        return;
    for (int i = 0; i < 2; ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    previousSaved = false;
}

class TerminationCloser : public QObject {
public:
    explicit TerminationCloser(QWidget& window)
        : QObject(&window)
        , window_(&window)
        , notifier_(signalSockets[1], QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, &TerminationCloser::onSignal);
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::commitDataRequest, this, &TerminationCloser::closeWindow);
        installHandlers();
    }

    ~TerminationCloser() override {
        if (current == this) {
            restoreHandlers();
            current = nullptr;
        }
    }

    static inline TerminationCloser* current = nullptr;

private:
    static void drain() {
        char bytes[16];
        while (::read(signalSockets[1], bytes, sizeof bytes) > 0) {
        }
    }

    void onSignal() {
        drain();
        closeWindow();
        QCoreApplication::quit();
    }

    void closeWindow() {
        if (window_)
            window_->close();
    }

    QPointer<QWidget> window_;
    QSocketNotifier notifier_;
};

} // namespace

void closeOnTermination(QWidget& window) {
    if (!makeSockets())
        return;
    // Cleared first, so that the old closer leaves the handler installed for the new one.
    TerminationCloser* previous = std::exchange(TerminationCloser::current, nullptr);
    delete previous;
    TerminationCloser::current = new TerminationCloser(window);
}
