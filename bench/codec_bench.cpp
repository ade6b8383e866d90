// Loading and saving one character, next to the least the system must do for the same bytes:
// open, one read or write of the record, a flush of the data for a save, close.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "codec.h"

namespace {

using dunmarrow::Game;

// A character file of each game in a temporary folder, removed at exit.
class BenchFiles {
public:
    BenchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dunmarrow-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        for (const Game game : {Game::One, Game::Two}) {
            std::vector<char> bytes(dunmarrow::recordSize(game) + 64, 'x');
            bytes[4] = '\0';
            const int fd = ::open(path(game).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 ||
                ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
                std::abort();
            }
            ::close(fd);
        }
    }
    ~BenchFiles() { std::filesystem::remove_all(root_); }

    std::string path(Game game) const {
        return (root_ / (game == Game::One ? "hero.tpw" : "hero.tw")).string();
    }

private:
    std::filesystem::path root_;
};

BenchFiles& files() {
    static BenchFiles instance;
    return instance;
}

Game gameOf(const benchmark::State& state) {
    return static_cast<Game>(state.range(0));
}

void BM_Load(benchmark::State& state) {
    const std::filesystem::path path = files().path(gameOf(state));  // as the window passes it
    for (auto _ : state) {
        auto result = dunmarrow::loadCharacter(path, gameOf(state));
        if (!result.ok()) {
            state.SkipWithError("the load failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_LoadBaseline(benchmark::State& state) {
    const std::string path = files().path(gameOf(state));
    std::vector<unsigned char> record(dunmarrow::recordSize(gameOf(state)));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const ssize_t got = ::pread(fd, record.data(), record.size(), 0);
        ::close(fd);
        if (got != static_cast<ssize_t>(record.size())) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(record.data());
    }
}

// The same, with the one call the codec adds to refuse what is no regular file or too short.
void BM_LoadBaselineChecked(benchmark::State& state) {
    const std::string path = files().path(gameOf(state));
    std::vector<unsigned char> record(dunmarrow::recordSize(gameOf(state)));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat info = {};
        const int checked = ::fstat(fd, &info);
        const ssize_t got = ::pread(fd, record.data(), record.size(), 0);
        ::close(fd);
        if (checked != 0 || got != static_cast<ssize_t>(record.size())) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(record.data());
    }
}

void BM_Save(benchmark::State& state) {
    const std::filesystem::path path = files().path(gameOf(state));  // as the window passes it
    auto loaded = dunmarrow::loadCharacter(path, gameOf(state));
    if (!loaded.ok()) {
        state.SkipWithError("the load failed");
        return;
    }
    dunmarrow::Character character = loaded.value();
    for (auto _ : state) {
        ++character.gold;
        if (!dunmarrow::saveCharacter(path, gameOf(state), character).ok()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}

// The fastest durable write in place: the bytes and then the data flushed.
void BM_SaveBaseline(benchmark::State& state) {
    const std::string path = files().path(gameOf(state));
    std::vector<unsigned char> record(dunmarrow::recordSize(gameOf(state)), 'y');
    record[4] = '\0';  // a name the codec's benchmark can load and save back
    for (auto _ : state) {
        ++record[10];
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const ssize_t put = ::pwrite(fd, record.data(), record.size(), 0);
        const int flushed = ::fdatasync(fd);
        ::close(fd);
        if (put != static_cast<ssize_t>(record.size()) || flushed != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
}

// The same with fsync, which also writes the file's modification time out.
void BM_SaveBaselineFullSync(benchmark::State& state) {
    const std::string path = files().path(gameOf(state));
    std::vector<unsigned char> record(dunmarrow::recordSize(gameOf(state)), 'y');
    record[4] = '\0';  // a name the codec's benchmark can load and save back
    for (auto _ : state) {
        ++record[10];
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const ssize_t put = ::pwrite(fd, record.data(), record.size(), 0);
        const int flushed = ::fsync(fd);
        ::close(fd);
        if (put != static_cast<ssize_t>(record.size()) || flushed != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
}

// Writes the record in place as fast as it can be made durable: open, one write, the data
// flushed, close.
bool durableWrite(const std::filesystem::path& path, const std::vector<unsigned char>& record) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const ssize_t put = ::pwrite(fd, record.data(), record.size(), 0);
    const int flushed = ::fdatasync(fd);
    ::close(fd);
    return put == static_cast<ssize_t>(record.size()) && flushed == 0;
}

// A save by the codec and the fastest durable write take turns on the same file, each going
// first every other time, so that both meet the disk in the same state. The second argument
// names the side that is timed (0: the codec, 1: the baseline), by the wall clock: a flush
// waits for the disk rather than using the processor.
void BM_SaveInTurns(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Game game = gameOf(state);
    const bool timeCodec = state.range(1) == 0;
    const std::filesystem::path path = files().path(game);
    auto loaded = dunmarrow::loadCharacter(path, game);
    if (!loaded.ok()) {
        state.SkipWithError("the load failed");
        return;
    }
    dunmarrow::Character character = loaded.value();
    std::vector<unsigned char> record(dunmarrow::recordSize(game), 'y');
    record[4] = '\0';
    bool codecFirst = true;
    for (auto _ : state) {
        ++character.gold;
        ++record[10];
        std::chrono::duration<double> taken[2]{};  // the codec's, the baseline's
        for (int turn = 0; turn < 2; ++turn) {
            const bool codecTurn = (turn == 0) == codecFirst;
            const auto start = Clock::now();
            const bool done = codecTurn ? dunmarrow::saveCharacter(path, game, character).ok()
                                        : durableWrite(path, record);
            taken[codecTurn ? 0 : 1] = Clock::now() - start;
            if (!done) {
                state.SkipWithError("a save failed");
                return;
            }
        }
        codecFirst = !codecFirst;
        state.SetIterationTime(taken[timeCodec ? 0 : 1].count());
    }
}

BENCHMARK(BM_Load)->Arg(1)->Arg(2);
BENCHMARK(BM_LoadBaseline)->Arg(1)->Arg(2);
BENCHMARK(BM_LoadBaselineChecked)->Arg(1)->Arg(2);
BENCHMARK(BM_Save)->Arg(1)->Arg(2);
BENCHMARK(BM_SaveBaseline)->Arg(1)->Arg(2);
BENCHMARK(BM_SaveBaselineFullSync)->Arg(1)->Arg(2);
BENCHMARK(BM_SaveInTurns)->ArgsProduct({{1, 2}, {0, 1}})->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
