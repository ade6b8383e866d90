#pragma once

// Keys of a tree such as the Windows registry that a step creates as it opens them and leaves
// empty, removed again afterwards; keys that were there before, or that hold something, stay.

#include <QString>
#include <QStringList>
#include <vector>

namespace dunmarrow {

// A tree of keys, each named by its path from the tree's root, as CreatedKeys sees it.
class KeyTree {
public:
    virtual ~KeyTree() = default;
    virtual bool exists(const QString& key) const = 0;
    // Holds no value and no key. A key that cannot be read is not empty.
    virtual bool isEmpty(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
};

// The keys of a path, each inside the one before, as they are when it is made: removeCreated()
// then removes those that were not there then and hold nothing now, the innermost first.
class CreatedKeys {
public:
    CreatedKeys(KeyTree& tree, QStringList path);
    void removeCreated();

private:
    KeyTree& tree_;
    QStringList path_;
    std::vector<bool> existed_;
};

#ifdef Q_OS_WIN
// The registry's keys under HKEY_CURRENT_USER.
class UserRegistry : public KeyTree {
public:
    bool exists(const QString& key) const override;
    bool isEmpty(const QString& key) const override;
    void remove(const QString& key) override;
};
#endif

}  // namespace dunmarrow
