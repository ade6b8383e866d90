/*
 * Adapts a blocking FileAccess to the AsyncFileAccess interface by running each call and invoking
 * its completion with the result before returning. Only path keys can be opened; a host-file key
 * gets a missing-file error without reaching the underlying FileAccess. The adapter keeps only a
 * reference, so the FileAccess must outlive it.
 */
#include "async_file_access.h"

#include <cerrno>
#include <system_error>

namespace dunmarrow {
namespace {

class AnsweredAtOnce final : public AsyncFileAccess {
public:
    explicit AnsweredAtOnce(FileAccess& files) : files_(files) {}

    void open(const FileKey& file, OpenMode mode, Then<FileHandle> then) override {
        if (const auto* path = std::get_if<std::filesystem::path>(&file)) {
            then(files_.open(*path, mode));
        } else {
            // ENOENT with the system's own message makes a host file indistinguishable from an
            // absent path to whoever handles the error.
            then(SystemError{SystemError::Kind::Failed, ENOENT,
                             std::system_category().message(ENOENT)});
        }
    }
    void query(FileHandle file, Then<FileInfo> then) override { then(files_.query(file)); }
    void readAt(FileHandle file, std::span<unsigned char> buffer, std::uint64_t offset,
                Then<std::size_t> then) override {
        then(files_.readAt(file, buffer, offset));
    }
    void writeAt(FileHandle file, std::span<const unsigned char> bytes, std::uint64_t offset,
                 Then<std::size_t> then) override {
        then(files_.writeAt(file, bytes, offset));
    }
    void flush(FileHandle file, Then<Done> then) override { then(files_.flush(file)); }
    void close(FileHandle file, Then<Done> then) override { then(files_.close(file)); }

private:
    FileAccess& files_;
};

}  // namespace

std::unique_ptr<AsyncFileAccess> answeredAtOnce(FileAccess& files) {
    return std::make_unique<AnsweredAtOnce>(files);
}

}  // namespace dunmarrow
