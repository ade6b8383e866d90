// Linked into the editor to play one whole session as a user would, through the real dialogs:
// Open a character (the file named by DUNMARROW_SESSION_FILE), change its gold, Save, Open again
// and cancel, read About, Exit. Prints each step as it is done; a message or dialog it did not
// expect ends the program with status 3.

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

void say(const char* step) {
    std::printf("%s\n", step);
    std::fflush(stdout);
}

[[noreturn]] void stop(const char* why) {
    std::fprintf(stderr, "session stopped: %s\n", why);
    std::fflush(stderr);
    std::_Exit(3);
}

class Autopilot : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        if (window_ == nullptr) {
            if (auto* window = qobject_cast<QMainWindow*>(watched)) {
                window_ = window;
                // Once the window has been shown and drawn.
                QTimer::singleShot(0, this, [this] { run(); });
            }
            return false;
        }
        if (auto* dialog = qobject_cast<QDialog*>(watched)) {
            QTimer::singleShot(0, this, [this, dialog] { answer(dialog); });
        }
        return false;
    }

private:
    void trigger(const char* action) {
        auto* entry = window_->findChild<QAction*>(QString::fromLatin1(action));
        if (entry == nullptr) {
            stop("the window has no such menu entry");
        }
        entry->trigger();  // returns once its dialogs are closed
    }

    // Runs the session; each command's dialog is answered by answer() as it shows.
    void run() {
        const QString file = qEnvironmentVariable("DUNMARROW_SESSION_FILE");
        expected_ = [file](QDialog* dialog) {
            auto* open = qobject_cast<QFileDialog*>(dialog);
            auto* name =
                open ? open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (name == nullptr) {
                stop("expected the open dialog");
            }
            name->setText(file);
            static_cast<QDialog*>(open)->accept();  // as its Open button does
        };
        trigger("mnuOpen");
        say("opened");

        auto* gold = window_->findChild<QLineEdit*>(QStringLiteral("txtGold"));
        if (gold == nullptr || gold->text().isEmpty()) {
            stop("no character was loaded");
        }
        gold->setText(QStringLiteral("4242"));
        expected_ = nullptr;
        trigger("mnuSave");
        say("saved");

        expected_ = [](QDialog* dialog) {
            if (qobject_cast<QFileDialog*>(dialog) == nullptr) {
                stop("expected the open dialog");
            }
            dialog->reject();
        };
        trigger("mnuOpen");
        say("cancelled");

        expected_ = [](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box == nullptr || box->icon() != QMessageBox::Information) {
                stop("expected the About message");
            }
            box->button(QMessageBox::Ok)->click();
        };
        trigger("mnuAbout");
        say("about");

        expected_ = nullptr;
        say("exit");
        trigger("mnuExit");
    }

    void answer(QDialog* dialog) {
        if (!expected_) {
            stop("a dialog showed unasked");
        }
        const auto respond = std::exchange(expected_, nullptr);
        respond(dialog);
    }

    QMainWindow* window_ = nullptr;
    std::function<void(QDialog*)> expected_;
};

void installAutopilot() {
    qApp->installEventFilter(new Autopilot(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installAutopilot)
