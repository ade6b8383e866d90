#include "browser_files.h"

#include <emscripten/emscripten.h>
#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "game.h"
#include "window_texts.h"

// The browser's side: src/web/browser_files.js.
extern "C" {
int dunmarrow_pick(const char* filtersJson);
int dunmarrow_open(const char* name, int patch);
double dunmarrow_size(int descriptor);
int dunmarrow_read(int descriptor, unsigned char* buffer, int length, double offset);
int dunmarrow_write(int descriptor, const unsigned char* bytes, int length, double offset);
int dunmarrow_flush(int descriptor);
int dunmarrow_close(int descriptor);
int dunmarrow_op_state(int op);
double dunmarrow_op_number(int op);
char* dunmarrow_op_text(int op);
char* dunmarrow_op_error(int op);
void dunmarrow_op_end(int op);
void dunmarrow_watch_drops();
}

namespace dunmarrow::web {

namespace {

// How often the event loop looks whether the browser has settled an operation.
constexpr int kPollMilliseconds = 10;

// Runs the program's event loop, without the user's input, until the browser has settled the
// operation; returns true when it gave a value.
bool settle(int op) {
    if (dunmarrow_op_state(op) == 0) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (dunmarrow_op_state(op) != 0) {
                loop.quit();
            }
        });
        poll.start(kPollMilliseconds);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return dunmarrow_op_state(op) > 0;
}

std::string takeText(char* text) {
    std::string copy(text);
    std::free(text);
    return copy;
}

SystemError withErrno(int code) {
    return SystemError{kindOfErrno(code), code, std::system_category().message(code)};
}

// The browser's error, in the system's terms the codec and the window know.
SystemError browserError(int op) {
    const std::string error = takeText(dunmarrow_op_error(op));
    const std::string name = error.substr(0, error.find('\n'));
    if (name == "NotFoundError") {
        return withErrno(ENOENT);
    }
    if (name == "NotAllowedError" || name == "SecurityError") {
        return SystemError{SystemError::Kind::Failed, EACCES,
                           "the browser was not given leave to write to it"};
    }
    if (name == "QuotaExceededError") {
        return withErrno(ENOSPC);
    }
    if (name == "NotReadableError" || name == "InvalidStateError" ||
        name == "NoModificationAllowedError") {
        return SystemError{SystemError::Kind::Failed, EIO,
                           "the file was changed or taken away since it was chosen"};
    }
    return SystemError{SystemError::Kind::Failed, EIO, error.substr(error.find('\n') + 1)};
}

// An operation's number, or why it failed.
SystemResult<double> numberOf(int op) {
    const bool ok = settle(op);
    SystemResult<double> result =
        ok ? SystemResult<double>(dunmarrow_op_number(op)) : SystemResult<double>(browserError(op));
    dunmarrow_op_end(op);
    return result;
}

SystemResult<Done> doneOf(int op) {
    const SystemResult<double> result = numberOf(op);
    if (!result.ok()) {
        return result.error();
    }
    return Done{};
}

int descriptor(FileHandle file) {
    return static_cast<int>(file);
}

// At most what one call moves.
int clamped(std::size_t count) {
    constexpr std::size_t kMost = 1 << 20;
    return static_cast<int>(count < kMost ? count : kMost);
}

class BrowserFileAccess final : public FileAccess {
public:
    SystemResult<FileHandle> open(const std::filesystem::path& path, OpenMode mode) override {
        const SystemResult<double> opened =
            numberOf(dunmarrow_open(path.c_str(), mode == OpenMode::Patch ? 1 : 0));
        if (!opened.ok()) {
            return opened.error();
        }
        return static_cast<FileHandle>(static_cast<int>(opened.value()));
    }

    // Only files can be chosen in the picker.
    SystemResult<FileInfo> query(FileHandle file) override {
        const double size = dunmarrow_size(descriptor(file));
        if (size < 0) {
            return withErrno(EBADF);
        }
        return FileInfo{true, static_cast<std::uint64_t>(size)};
    }

    SystemResult<std::size_t> readAt(FileHandle file, std::span<unsigned char> buffer,
                                     std::uint64_t offset) override {
        const SystemResult<double> read = numberOf(dunmarrow_read(
            descriptor(file), buffer.data(), clamped(buffer.size()), static_cast<double>(offset)));
        if (!read.ok()) {
            return read.error();
        }
        return static_cast<std::size_t>(read.value());
    }

    SystemResult<std::size_t> writeAt(FileHandle file, std::span<const unsigned char> bytes,
                                      std::uint64_t offset) override {
        const SystemResult<double> written = numberOf(dunmarrow_write(
            descriptor(file), bytes.data(), clamped(bytes.size()), static_cast<double>(offset)));
        if (!written.ok()) {
            return written.error();
        }
        return static_cast<std::size_t>(written.value());
    }

    SystemResult<Done> flush(FileHandle file) override {
        return doneOf(dunmarrow_flush(descriptor(file)));
    }

    SystemResult<Done> close(FileHandle file) override {
        return doneOf(dunmarrow_close(descriptor(file)));
    }
};

// The window a file dropped onto the page goes to.
QPointer<QWidget>& dropTarget() {
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

void passDroppedFilesTo(QWidget& window) {
    dropTarget() = &window;
    dunmarrow_watch_drops();
}

QString pickCharacterFile() {
    // The picker's kinds of file: the open dialog's, each with its suffix.
    QJsonArray filters;
    const QStringList names = texts::characterFileFilters();
    for (std::size_t i = 0; i < kCharacterFileSuffixes.size(); ++i) {
        const std::string_view suffix = kCharacterFileSuffixes[i].suffix;
        filters.append(
            QJsonArray{names.at(static_cast<qsizetype>(i)),
                       QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size()))});
    }
    const QByteArray json = QJsonDocument(filters).toJson(QJsonDocument::Compact);
    const int op = dunmarrow_pick(json.constData());
    QString chosen;
    if (settle(op)) {
        chosen = QString::fromStdString(takeText(dunmarrow_op_text(op)));
    }
    dunmarrow_op_end(op);
    return chosen;
}

FileAccess& browserFileAccess() {
    static BrowserFileAccess access;
    return access;
}

}  // namespace dunmarrow::web

// The page's side calls this with the name of a file dropped onto the window.
extern "C" EMSCRIPTEN_KEEPALIVE void dunmarrow_dropped(const char* name) {
    QWidget* window = dunmarrow::web::dropTarget();
    // A window behind a message box takes no drop, as on the desktop.
    if (window == nullptr || QApplication::activeModalWidget() != nullptr) {
        return;
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromUtf8(name))});
    // The drag as a drag from the desktop reaches the window: entered, moved over, dropped.
    const QPointF centre = QRectF(window->rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        return;
    }
    QDragMoveEvent move(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    if (!move.isAccepted()) {
        return;
    }
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}
