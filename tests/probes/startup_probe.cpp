// Linked into a program to measure its start-up: when the first window has been shown and drawn,
// prints one line and ends the program with status 0:
//   first-shown <CLOCK_REALTIME in microseconds> <VmRSS in kB> <window width>x<window height>
// The time is on the clock the starting script reads before it starts the program (bench/run,
// through bash's EPOCHREALTIME).

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <cstdio>
#include <ctime>

#include "resident_memory.h"

namespace {

long long realtimeMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000LL + now.tv_nsec / 1000;
}

class FirstShowProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!reported_ && event->type() == QEvent::Expose && window != nullptr &&
            window->isTopLevel() && window->isExposed()) {
            reported_ = true;
            // Queued, so it runs once the window has handled the event: drawn and on screen.
            QMetaObject::invokeMethod(
                this,
                [window] {
                    const long long shownAt = realtimeMicroseconds();
                    std::printf("first-shown %lld %lld %dx%d\n", shownAt, residentKilobytes(),
                                window->width(), window->height());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool reported_ = false;
};

// Runs as the application object is made, before the program's own code shows anything.
void installProbe() {
    qApp->installEventFilter(new FirstShowProbe(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
