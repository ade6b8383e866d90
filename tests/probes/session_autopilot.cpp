// Linked into the editor to play one whole session as a user would, through the real dialogs:
// Open a character (the file named by DUNMARROW_SESSION_FILE), change its gold, Save, Open again
// and look at where the dialog starts before cancelling it, read About, Exit. Prints each step as
// it is done; a message or dialog it did not expect, or a second Open that does not start afresh
// in the character's folder, ends the program with status 3.
// The open dialog is Qt's own where Qt draws it; on Windows Qt hands it to the system, and that
// one is answered through its controls, as a user's typing and clicks would.
// DUNMARROW_SESSION_PICTURES=FOLDER keeps the screen as the second Open and About showed it
// (second-open.png, about.png).

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <utility>

#include "field_facts.h"

#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <vector>
#endif

namespace {

// The first entry of the open dialog's list of file kinds, which each Open starts with.
const QString kFirstFilter = QStringLiteral("Dunmarrow 1 (*.tpw)");
// How often, and how long at most, the session looks for the system's dialog and its contents.
constexpr int kLookEveryMs = 50;
constexpr int kLookAtMostMs = 30000;

void say(const char* step) {
    std::printf("%s\n", step);
    std::fflush(stdout);
}

[[noreturn]] void stop(const QString& why) {
    std::fprintf(stderr, "session stopped: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(3);
}

// Keeps PICTURE as NAME.png in DUNMARROW_SESSION_PICTURES, when that is set.
void keepPicture(const char* name, const QPixmap& picture) {
    const QString folder = qEnvironmentVariable("DUNMARROW_SESSION_PICTURES");
    if (!folder.isEmpty()) {
        picture.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
}

// The window, drawn now and read back from the screen.
void keepPicture(const char* name, QWidget* window) {
    window->repaint();
    keepPicture(name, window->screen()->grabWindow(window->winId()));
}

// What an open dialog shows as it opens: its name box, the file kind chosen, and where it is
// (the folder, or the files it lists when only those can be read).
struct OpenDialogView {
    QString name;
    bool nameSelected = false;
    QString filter;
    QString folder;
    QStringList listed;

    QString describe() const {
        return QStringLiteral("name box \"%1\"%2, file kind \"%3\", folder \"%4\", listing [%5]")
            .arg(name, nameSelected ? QStringLiteral(" (selected)") : QString(), filter,
                 QDir::toNativeSeparators(folder), listed.join(QStringLiteral(", ")));
    }
};

#ifdef Q_OS_WIN
// The system's open dialog, reached through its windows as any program can.
namespace system_dialog {

QString classOf(HWND window) {
    wchar_t name[64];
    const int length = GetClassNameW(window, name, 64);
    return QString::fromWCharArray(name, length);
}

QString textOf(HWND window) {
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    const auto got =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return QString::fromWCharArray(text.data(), static_cast<int>(got));
}

// The dialog this program shows now: a visible dialog-class window of this process.
HWND shown() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
                classOf(window) == QStringLiteral("#32770")) {
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The visible controls of a class anywhere inside the dialog, in the dialog's order.
std::vector<HWND> controls(HWND dialog, const QString& className) {
    struct Search {
        QString className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumChildWindows(
        dialog,
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && classOf(window) == search->className) {
                search->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The box the file's name is typed into: the first visible edit box that can be written.
HWND nameBox(HWND dialog) {
    for (HWND edit : controls(dialog, QStringLiteral("Edit"))) {
        if ((GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) == 0 && IsWindowEnabled(edit)) {
            return edit;
        }
    }
    return nullptr;
}

OpenDialogView view(HWND dialog) {
    OpenDialogView seen;
    if (HWND name = nameBox(dialog)) {
        seen.name = textOf(name);
        DWORD from = 0;
        DWORD to = 0;
        SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
        seen.nameSelected = !seen.name.isEmpty() && from == 0 && to == DWORD(seen.name.size());
    }
    // The list of file kinds: the drop-down list whose entries name file patterns.
    for (HWND combo : controls(dialog, QStringLiteral("ComboBox"))) {
        const auto chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (chosen == CB_ERR) {
            continue;
        }
        std::vector<wchar_t> text(
            static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, chosen, 0)) + 1);
        SendMessageW(combo, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text.data()));
        const QString entry = QString::fromWCharArray(text.data());
        if (entry.contains(QStringLiteral("(*."))) {
            seen.filter = entry;
        }
    }
    for (HWND list : controls(dialog, QStringLiteral("SysListView32"))) {
        const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        for (int item = 0; item < count; ++item) {
            wchar_t text[MAX_PATH] = {};
            LVITEMW entry{};
            entry.iSubItem = 0;
            entry.pszText = text;
            entry.cchTextMax = MAX_PATH;
            SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&entry));
            seen.listed << QString::fromWCharArray(text);
        }
    }
    return seen;
}

// The dialog as the screen shows it.
QPixmap picture(HWND dialog) {
    RECT frame{};
    GetWindowRect(dialog, &frame);
    return QGuiApplication::primaryScreen()->grabWindow(
        0, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
}

void typeName(HWND dialog, const QString& text) {
    HWND name = nameBox(dialog);
    if (name == nullptr) {
        stop(QStringLiteral("the system's open dialog has no name box"));
    }
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(qUtf16Printable(text)));
}

// As the user's click on the button with that identifier (IDOK, IDCANCEL).
void press(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace system_dialog
#endif

// Calls `found` with what `look` finds once it finds something, looking again every little
// while; stops the session when nothing is found in time.
template <typename Found>
void whenFound(QObject* context, std::function<Found()> look, std::function<void(Found)> found,
               const QString& what, int waited = 0) {
    if (Found thing = look()) {
        found(thing);
        return;
    }
    if (waited >= kLookAtMostMs) {
        stop(QStringLiteral("no %1 after %2 ms").arg(what).arg(waited));
    }
    QTimer::singleShot(kLookEveryMs, context,
                       [=] { whenFound(context, look, found, what, waited + kLookEveryMs); });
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
            stop(QStringLiteral("the window has no menu entry %1").arg(QLatin1String(action)));
        }
        entry->trigger();  // opens its dialogs and returns
    }

    // Goes on once the command's dialogs have been answered and closed.
    void then(std::function<void()> next) {
        whenFound<bool>(
            this, [this] { return !expected_ && QApplication::activeModalWidget() == nullptr; },
            [next = std::move(next)](bool) { next(); }, QStringLiteral("answered dialogs"));
    }

    // Runs the session; each command's dialog is answered by answer() as it shows.
    void run() {
        const QString file = qEnvironmentVariable("DUNMARROW_SESSION_FILE");
        expected_ = [this, file](QDialog* dialog) {
            auto* open = qobject_cast<QFileDialog*>(dialog);
            if (open == nullptr) {
                stop(QStringLiteral("expected the open dialog"));
            }
            if (auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(file);
                static_cast<QDialog*>(open)->accept();  // as its Open button does
                return;
            }
            answerSystemDialog([file](auto systemDialog) {
#ifdef Q_OS_WIN
                system_dialog::typeName(systemDialog, QDir::toNativeSeparators(file));
                system_dialog::press(systemDialog, IDOK);
#else
                Q_UNUSED(systemDialog);
                Q_UNUSED(file);
#endif
            });
        };
        trigger("mnuOpen");
        then([this, file] { edit(file); });
    }

    void edit(const QString& file) {
        say("opened");
        using dunmarrow::testing::Field;
        auto* gold = window_->findChild<QLineEdit*>(
            QString::fromStdString(dunmarrow::testing::fieldFact(Field::Gold).widget));
        if (gold == nullptr || gold->text().isEmpty()) {
            stop(QStringLiteral("no character was loaded"));
        }
        gold->setText(QStringLiteral("4242"));
        expected_ = nullptr;
        trigger("mnuSave");
        then([this, file] { openAgain(file); });
    }

    void openAgain(const QString& file) {
        say("saved");

        // The second Open starts where the first one ended, with no name and the first kind.
        expected_ = [this, file](QDialog* dialog) {
            auto* open = qobject_cast<QFileDialog*>(dialog);
            if (open == nullptr) {
                stop(QStringLiteral("expected the open dialog"));
            }
            const QFileInfo chosen(file);
            if (auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                OpenDialogView seen;
                seen.name = name->text();
                seen.nameSelected = !seen.name.isEmpty() && name->selectedText() == seen.name;
                seen.filter = open->selectedNameFilter();
                seen.folder = open->directory().absolutePath();
                keepPicture("second-open", dialog);
                checkStartsAfresh(seen, chosen.absolutePath() == seen.folder);
                dialog->reject();
                return;
            }
            answerSystemDialog([chosen](auto systemDialog) {
#ifdef Q_OS_WIN
                // Its files are listed once it has read its folder.
                whenFound<bool>(
                    qApp,
                    [systemDialog] { return !system_dialog::view(systemDialog).listed.isEmpty(); },
                    [systemDialog, chosen](bool) {
                        const OpenDialogView seen = system_dialog::view(systemDialog);
                        keepPicture("second-open", system_dialog::picture(systemDialog));
                        checkStartsAfresh(seen, seen.listed.contains(chosen.fileName()));
                        system_dialog::press(systemDialog, IDCANCEL);
                    },
                    QStringLiteral("file listed in the system's open dialog"));
#else
                Q_UNUSED(systemDialog);
                Q_UNUSED(chosen);
#endif
            });
        };
        trigger("mnuOpen");
        then([this] { about(); });
    }

    void about() {
        say("cancelled");

        expected_ = [this](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box == nullptr || box->icon() != QMessageBox::Information) {
                stop(QStringLiteral("expected the About message"));
            }
            whenFound<bool>(
                this,
                [box] {
                    return box->windowHandle() != nullptr && box->windowHandle()->isExposed();
                },
                [box](bool) {
                    keepPicture("about", box);
                    box->button(QMessageBox::Ok)->click();
                },
                QStringLiteral("About message on the screen"));
        };
        trigger("mnuAbout");
        then([this] {
            say("about");
            expected_ = nullptr;
            say("exit");
            trigger("mnuExit");
        });
    }

    // The dialog shows in the folder of the file chosen last, with an empty or wholly selected
    // name box and the first kind of file chosen.
    static void checkStartsAfresh(const OpenDialogView& seen, bool inChosenFolder) {
        std::fprintf(stderr, "second open: %s\n", qPrintable(seen.describe()));
        if (!inChosenFolder || (!seen.name.isEmpty() && !seen.nameSelected) ||
            seen.filter != kFirstFilter) {
            stop(QStringLiteral("the second Open did not start afresh in the folder of the file "
                                "chosen before: ") +
                 seen.describe());
        }
    }

    // The dialog that Qt handed to the system: found among the program's windows once it shows.
    template <typename Respond>
    void answerSystemDialog(Respond respond) {
#ifdef Q_OS_WIN
        whenFound<HWND>(this, system_dialog::shown, respond,
                        QStringLiteral("open dialog of the system's"));
#else
        Q_UNUSED(respond);
        stop(QStringLiteral("the open dialog has no name box"));
#endif
    }

    void answer(QDialog* dialog) {
        if (!expected_) {
            stop(QStringLiteral("a dialog showed unasked"));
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
