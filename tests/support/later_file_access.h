#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "async_file_access.h"
#include "file_access.h"

namespace dunmarrow::testing {

// The calls of a FileAccess, each made when it is asked for but answered only when the test
// says so, one at a time and in order, as a browser's calls answer once their promises settle.
class LaterFileAccess final : public AsyncFileAccess {
public:
    explicit LaterFileAccess(FileAccess& files) : files_(files) {}

    // Calls waiting for their answer.
    std::size_t waiting() const { return answers_.size(); }

    // Hands the oldest call its answer; false when no call was waiting.
    bool answerNext() {
        if (answers_.empty()) {
            return false;
        }
        const std::function<void()> answer = std::move(answers_.front());
        answers_.pop_front();
        answer();
        return true;
    }

    void open(const FileKey& file, OpenMode mode, Then<FileHandle> then) override {
        const auto* path = std::get_if<std::filesystem::path>(&file);
        later(std::move(then),
              files_.open(path != nullptr ? *path : std::filesystem::path(), mode));
    }
    void query(FileHandle file, Then<FileInfo> then) override {
        later(std::move(then), files_.query(file));
    }
    void readAt(FileHandle file, std::span<unsigned char> buffer, std::uint64_t offset,
                Then<std::size_t> then) override {
        later(std::move(then), files_.readAt(file, buffer, offset));
    }
    void writeAt(FileHandle file, std::span<const unsigned char> bytes, std::uint64_t offset,
                 Then<std::size_t> then) override {
        later(std::move(then), files_.writeAt(file, bytes, offset));
    }
    void flush(FileHandle file, Then<Done> then) override {
        later(std::move(then), files_.flush(file));
    }
    void close(FileHandle file, Then<Done> then) override {
        later(std::move(then), files_.close(file));
    }

private:
    template <typename Value>
    void later(Then<Value> then, Result<Value, SystemError> answer) {
        answers_.push_back([then = std::move(then), answer = std::move(answer)] { then(answer); });
    }

    FileAccess& files_;
    std::deque<std::function<void()>> answers_;
};

}  // namespace dunmarrow::testing
