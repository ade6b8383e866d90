/*
 * Records, when made, which keys of a path already exist, and later removes those it did not find
 * that now stand empty, innermost first. On Windows the tree is the current user's registry, with
 * keys opened only for reading to test them.
 */
#include "registry_keys.h"

#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace dunmarrow {

// One flag per path entry, in the same order, which removeCreated reads by position.
CreatedKeys::CreatedKeys(KeyTree& tree, QStringList path) : tree_(tree), path_(std::move(path)) {
    for (const QString& key : std::as_const(path_)) {
        existed_.push_back(tree_.exists(key));
    }
}

void CreatedKeys::removeCreated() {
    // Innermost first, so that a new inner key, once removed, leaves its new parent empty and
    // removable too.
    for (auto i = path_.size(); i-- > 0;) {
        const QString& key = path_.at(i);
        if (!existed_.at(static_cast<size_t>(i)) && tree_.exists(key) && tree_.isEmpty(key)) {
            tree_.remove(key);
        }
    }
}

#ifdef Q_OS_WIN

namespace {

const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// The key opened for reading, or nullptr; the caller closes it.
HKEY openForReading(const QString& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(key), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return nullptr;
    }
    return handle;
}

}  // namespace

bool UserRegistry::exists(const QString& key) const {
    HKEY handle = openForReading(key);
    if (handle == nullptr) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

bool UserRegistry::isEmpty(const QString& key) const {
    HKEY handle = openForReading(key);
    if (handle == nullptr) {
        return false;
    }
    DWORD keys = 0;
    DWORD values = 0;
    const LSTATUS status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &keys, nullptr,
                                            nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(handle);
    // A key whose information cannot be read counts as not empty, so it stays.
    return status == ERROR_SUCCESS && keys == 0 && values == 0;
}

void UserRegistry::remove(const QString& key) {
    // Fails, leaving the key, if a key was put into it meanwhile.
    RegDeleteKeyW(HKEY_CURRENT_USER, wide(key));
}

#endif

}  // namespace dunmarrow
