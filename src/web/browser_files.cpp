#include "browser_files.h"

#include <emscripten/emscripten.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cerrno>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "game.h"
#include "main_window.h"
#include "window_texts.h"

// The browser's side: src/web/browser_files.js. Each call that waits for the browser is given a
// number and returns at once; the browser answers it through dunmarrow_settled() below once its
// promise has settled.
extern "C" {
void dunmarrow_pick(int call, const char* filtersJson);
void dunmarrow_open(int call, int file, int patch);
double dunmarrow_size(int descriptor);
void dunmarrow_read(int call, int descriptor, unsigned char* buffer, int length, double offset);
void dunmarrow_write(int call, int descriptor, const unsigned char* bytes, int length,
                     double offset);
void dunmarrow_flush(int call, int descriptor);
void dunmarrow_close(int call, int descriptor);
void dunmarrow_show_busy(int busy);
void dunmarrow_watch_drops();
}

namespace dunmarrow::web {

namespace {

// What a browser's promise settled with: a number and a text (a chosen file's name), or the
// error's name and message, a line apart.
struct Settled {
    bool ok;
    double number;
    std::string text;
};

using Answer = std::function<void(const Settled&)>;

std::map<int, Answer>& waiting() {
    static std::map<int, Answer> calls;
    return calls;
}

// The number of a call whose answer goes to `answer`.
int awaiting(Answer answer) {
    static int last = 0;
    waiting().emplace(++last, std::move(answer));
    return last;
}

SystemError withErrno(int code) {
    return SystemError{kindOfErrno(code), code, std::system_category().message(code)};
}

// The browser's error, in the system's terms the codec and the window know.
SystemError browserError(const std::string& error) {
    const std::string name = error.substr(0, error.find('\n'));
    if (name == "NotFoundError") {
        return withErrno(ENOENT);
    }
    if (name == "NotAllowedError" || name == "SecurityError") {
        return SystemError{SystemError::Kind::Failed, EACCES,
                           texts::kBrowserRefusedWriting.toStdString()};
    }
    if (name == "QuotaExceededError") {
        return withErrno(ENOSPC);
    }
    if (name == "NotReadableError" || name == "InvalidStateError" ||
        name == "NoModificationAllowedError") {
        return SystemError{SystemError::Kind::Failed, EIO,
                           texts::kFileChangedSinceChosen.toStdString()};
    }
    return SystemError{SystemError::Kind::Failed, EIO, error.substr(error.find('\n') + 1)};
}

// The call's number, whose answer is handed to `then` as a value made by `value`.
template <typename Value, typename Make>
int answeredAs(AsyncFileAccess::Then<Value> then, Make value) {
    return awaiting([then = std::move(then), value](const Settled& settled) {
        if (settled.ok) {
            then(value(settled.number));
        } else {
            then(browserError(settled.text));
        }
    });
}

int descriptor(FileHandle file) {
    return static_cast<int>(file);
}

// At most what one call moves.
int clamped(std::size_t count) {
    constexpr std::size_t kMost = 1 << 20;
    return static_cast<int>(count < kMost ? count : kMost);
}

std::size_t count(double number) {
    return static_cast<std::size_t>(number);
}

class BrowserFileAccess final : public AsyncFileAccess {
public:
    void open(const FileKey& file, OpenMode mode, Then<FileHandle> then) override {
        const auto* chosen = std::get_if<HostFile>(&file);
        if (chosen == nullptr) {
            then(withErrno(ENOENT));  // the page has no paths
            return;
        }
        dunmarrow_open(
            answeredAs<FileHandle>(
                std::move(then),
                [](double number) { return static_cast<FileHandle>(static_cast<int>(number)); }),
            static_cast<int>(*chosen), mode == OpenMode::Patch ? 1 : 0);
    }

    // Only files can be chosen in the picker, and the page knows their size.
    void query(FileHandle file, Then<FileInfo> then) override {
        const double size = dunmarrow_size(descriptor(file));
        if (size < 0) {
            then(withErrno(EBADF));
            return;
        }
        then(FileInfo{true, static_cast<std::uint64_t>(size)});
    }

    void readAt(FileHandle file, std::span<unsigned char> buffer, std::uint64_t offset,
                Then<std::size_t> then) override {
        dunmarrow_read(answeredAs<std::size_t>(std::move(then), count), descriptor(file),
                       buffer.data(), clamped(buffer.size()), static_cast<double>(offset));
    }

    void writeAt(FileHandle file, std::span<const unsigned char> bytes, std::uint64_t offset,
                 Then<std::size_t> then) override {
        dunmarrow_write(answeredAs<std::size_t>(std::move(then), count), descriptor(file),
                        bytes.data(), clamped(bytes.size()), static_cast<double>(offset));
    }

    void flush(FileHandle file, Then<Done> then) override {
        dunmarrow_flush(answeredAs<Done>(std::move(then), [](double) { return Done{}; }),
                        descriptor(file));
    }

    void close(FileHandle file, Then<Done> then) override {
        dunmarrow_close(answeredAs<Done>(std::move(then), [](double) { return Done{}; }),
                        descriptor(file));
    }
};

// The window a file dropped onto the page goes to.
QPointer<MainWindow>& dropTarget() {
    static QPointer<MainWindow> window;
    return window;
}

}  // namespace

void passDroppedFilesTo(MainWindow& window) {
    dropTarget() = &window;
    dunmarrow_watch_drops();
}

void pickCharacterFile(UserInteraction::Chosen chosen) {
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
    // A file is answered as its number and its name; a cancelled choice as no name.
    dunmarrow_pick(awaiting([chosen = std::move(chosen)](const Settled& settled) {
                       if (!settled.ok || settled.text.empty()) {
                           chosen(std::nullopt);
                           return;
                       }
                       chosen(CharacterFile{QString::fromStdString(settled.text),
                                            static_cast<HostFile>(settled.number)});
                   }),
                   json.constData());
}

AsyncFileAccess& browserFileAccess() {
    static BrowserFileAccess access;
    return access;
}

void showBusy(bool busy) {
    dunmarrow_show_busy(busy ? 1 : 0);
}

}  // namespace dunmarrow::web

// The browser's answer to a call: ok 1 with a number and a text, or 0 with the error.
extern "C" EMSCRIPTEN_KEEPALIVE void dunmarrow_settled(int call, int ok, double number,
                                                       const char* text) {
    auto node = dunmarrow::web::waiting().extract(call);
    if (node.empty()) {
        return;
    }
    node.mapped()(dunmarrow::web::Settled{ok != 0, number, text});
}

// The page's side calls this with the page's number and the name of a file dropped onto the
// window; the window refuses it while it waits for an answer or shows a message.
extern "C" EMSCRIPTEN_KEEPALIVE void dunmarrow_dropped(int file, const char* name) {
    if (dunmarrow::MainWindow* window = dunmarrow::web::dropTarget()) {
        window->openFile(dunmarrow::CharacterFile{QString::fromUtf8(name),
                                                  static_cast<dunmarrow::HostFile>(file)});
    }
}
