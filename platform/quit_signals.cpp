#include "quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orbelin::platform {

namespace {

// The handler only writes one byte into a pipe (the one thing a signal
// handler may safely do here); the event loop reads it and quits.
int s_pipe[2] = {-1, -1};
volatile std::sig_atomic_t s_quitRequested = 0;

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onQuitSignal(int signo)
{
    if (s_quitRequested) {
        // Asked twice: the quit is stuck or too slow for the sender.
        std::signal(signo, SIG_DFL);
        std::raise(signo);
        return;
    }
    s_quitRequested = 1;
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    errno = savedErrno;
}

// A quit that has not ended the event loop by then (no main loop ran yet,
// or something refused it) gives way to what the signal does by default.
constexpr int quitGraceMs = 5000;

void quitFromEventLoop(int fd)
{
    unsigned char byte = 0;
    int signo = SIGTERM;
    while (::read(fd, &byte, 1) > 0)
        signo = byte;
    QCoreApplication *app = QCoreApplication::instance();
    // Queued, so that it takes effect in the application's own loop.
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(quitGraceMs, app, [signo] {
        std::signal(signo, SIG_DFL);
        std::raise(signo);
    });
}

} // namespace

void quitOnTerminationSignals()
{
    auto *app = QCoreApplication::instance();
    if (!app || s_pipe[0] >= 0)
        return;
    // pipe2 is Linux's; pipe with fcntl is there on every system.
    const auto setUp = [](int fd) {
        return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
    };
    if (::pipe(s_pipe) != 0 || !setUp(s_pipe[0]) || !setUp(s_pipe[1])) {
        std::fprintf(stderr, "cannot watch for quit signals: %s\n", std::strerror(errno));
        std::fflush(stderr);
        for (int &fd : s_pipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        return;
    }
    auto *notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, app); // kept for the run
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { quitFromEventLoop(s_pipe[0]); });

    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signo : quitSignals)
        sigaction(signo, &action, nullptr);
}

} // namespace orbelin::platform
