#include "codec.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "record_exchange.h"
#include "record_layout.h"

namespace dunmarrow {
namespace {

template <typename... Calls>
struct Overloaded : Calls... {
    using Calls::operator()...;
};
// Spelled out: clang deduces an aggregate's arguments by itself only from version 17.
template <typename... Calls>
Overloaded(Calls...) -> Overloaded<Calls...>;

// An exchange made through file calls that answer when they answer, at once or later: each
// answer makes the next call. It keeps itself alive through the completions it hands out, until
// its own completion is called. Every load and save goes this way.
template <typename Value>
class Pending : public std::enable_shared_from_this<Pending<Value>> {
public:
    using Then = std::function<void(const Result<Value, Failure>&)>;

    Pending(RecordExchange exchange, AsyncFileAccess& files, FileKey file, Then then)
        : exchange_(std::move(exchange)),
          files_(files),
          file_(std::move(file)),
          then_(std::move(then)) {}

    // Makes calls until one has not answered yet, or the exchange is over. An answer that comes
    // before its call returns is taken here, by the loop, so that calls which answer at once
    // never deepen the stack.
    void step() {
        stepping_ = true;
        while (const std::optional<FileCall> call = exchange_.next()) {
            answered_ = false;
            make(*call);
            if (!answered_) {
                stepping_ = false;
                return;
            }
        }
        stepping_ = false;
        if constexpr (std::is_same_v<Value, Character>) {
            then_(exchange_.loaded());
        } else {
            then_(exchange_.saved());
        }
    }

private:
    // Makes the call; its completion hands the answer to the exchange and goes on.
    void make(const FileCall& call) {
        std::visit(Overloaded{
                       [&](const OpenCall& open) { files_.open(file_, open.mode, opened()); },
                       [&](QueryCall) { files_.query(handle_, answer(&RecordExchange::queried)); },
                       [&](const ReadCall& read) {
                           files_.readAt(handle_, read.into, read.offset,
                                         answer(&RecordExchange::moved));
                       },
                       [&](const WriteCall& write) {
                           files_.writeAt(handle_, write.bytes, write.offset,
                                          answer(&RecordExchange::moved));
                       },
                       [&](FlushCall) { files_.flush(handle_, answer(&RecordExchange::finished)); },
                       [&](CloseCall) { files_.close(handle_, answer(&RecordExchange::finished)); },
                   },
                   call);
    }

    // The completion of a call whose answer `take` hands to the exchange.
    template <typename Answer>
    AsyncFileAccess::Then<Answer> answer(
        void (RecordExchange::*take)(const Result<Answer, SystemError>&)) {
        return [self = this->shared_from_this(), take](const Result<Answer, SystemError>& result) {
            (self->exchange_.*take)(result);
            self->goOn();
        };
    }

    // The completion of the open, which keeps the handle it gives.
    AsyncFileAccess::Then<FileHandle> opened() {
        return [self = this->shared_from_this()](const Result<FileHandle, SystemError>& result) {
            if (result.ok()) {
                self->handle_ = result.value();
                self->exchange_.opened(Done{});
            } else {
                self->exchange_.opened(result.error());
            }
            self->goOn();
        };
    }

    // After an answer: makes the next call, unless the loop of step() is there to make it.
    void goOn() {
        answered_ = true;
        if (!stepping_) {
            step();
        }
    }

    RecordExchange exchange_;
    AsyncFileAccess& files_;
    FileKey file_;
    Then then_;
    FileHandle handle_{};  // once the open has answered with it
    bool stepping_ = false;
    bool answered_ = false;
};

template <typename Value>
void start(RecordExchange exchange, AsyncFileAccess& files, const FileKey& file,
           typename Pending<Value>::Then then) {
    std::make_shared<Pending<Value>>(std::move(exchange), files, file, std::move(then))->step();
}

// The exchange made through the calls of `files`, which answer at once: over before this returns.
template <typename Value>
Result<Value, Failure> atOnce(RecordExchange exchange, const std::filesystem::path& path,
                              FileAccess& files) {
    std::optional<Result<Value, Failure>> result;
    start<Value>(std::move(exchange), *answeredAtOnce(files), path,
                 [&result](const Result<Value, Failure>& over) { result = over; });
    return *result;
}

}  // namespace

std::size_t recordSize(Game game) {
    return layoutFor(game).recordSize;
}

Result<Character, Failure> loadCharacter(const std::filesystem::path& path, Game game,
                                         FileAccess& files) {
    return atOnce<Character>(RecordExchange::load(game), path, files);
}

Result<Done, Failure> saveCharacter(const std::filesystem::path& path, Game game,
                                    const Character& character, FileAccess& files) {
    return atOnce<Done>(RecordExchange::save(game, character), path, files);
}

void loadCharacter(AsyncFileAccess& files, const FileKey& file, Game game,
                   std::function<void(const Result<Character, Failure>&)> then) {
    start<Character>(RecordExchange::load(game), files, file, std::move(then));
}

void saveCharacter(AsyncFileAccess& files, const FileKey& file, Game game,
                   const Character& character,
                   std::function<void(const Result<Done, Failure>&)> then) {
    start<Done>(RecordExchange::save(game, character), files, file, std::move(then));
}

}  // namespace dunmarrow
