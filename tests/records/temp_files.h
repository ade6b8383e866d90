/*
 * Gives tests a throwaway folder and whole-file byte input and output. TempDir makes a new
 * uniquely named folder under the system's temporary folder when it is built and removes it with
 * everything in it when destroyed; files are placed in it through path(). writeFile and readFile
 * move a whole file as a byte vector, and exists tells whether anything, even a dangling link,
 * stands at a path.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace dunmarrow::testing {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing; a folder that cannot be
        // removed is left behind silently.
        std::filesystem::remove_all(root_, ignored);
    }
    // Copying is refused so that only one object ever removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

inline TempDir::TempDir() {
#ifdef _WIN32
    // No mkdtemp here: random names until one is new (create_directory refuses an old one).
    std::random_device random;
    // At most 100 tries; the loop stops as soon as a new folder is made and root_ is set.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("dunmarrow-records-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            root_ = candidate;
        }
    }
    if (root_.empty()) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dunmarrow-records-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the folder's real
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    root_ = pattern;
#endif
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE returns only from writeFile, so the calling test goes on after a failed write.
    ASSERT_TRUE(out.good()) << "cannot write " << path.string();
}

// The file's bytes, or nothing when it does not exist.
inline std::optional<Bytes> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // istreambuf_iterator copies every byte unformatted, so no whitespace is skipped.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link to nothing still counts as existing.
    return std::filesystem::symlink_status(path, ignored).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace dunmarrow::testing
