// The registry keys that a step created and left empty go again; keys that were there before, or
// that hold something now, stay.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "registry_keys.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace dunmarrow::testing {
namespace {

using Keys = std::set<std::string>;

// A registry in memory. As the registry's own call does, remove() leaves a key that has keys in
// it, and takes a key with values.
class FakeTree : public KeyTree {
public:
    explicit FakeTree(Keys keys) : keys(std::move(keys)) {}

    bool exists(const QString& key) const override { return keys.count(key.toStdString()) > 0; }

    bool isEmpty(const QString& key) const override {
        // A key counts as empty only when it exists, has no mark in withValues and no other key
        // lies under it, so a missing key is never empty.
        return exists(key) && withValues.count(key.toStdString()) == 0 &&
               !hasKeysUnder(key.toStdString());
    }

    // Every request is logged in tried, even one that is refused; a key with keys under it stays,
    // and any other key goes together with its values mark.
    void remove(const QString& key) override {
        tried.push_back(key.toStdString());
        if (!hasKeysUnder(key.toStdString())) {
            keys.erase(key.toStdString());
            withValues.erase(key.toStdString());
        }
    }

    Keys keys;
    Keys withValues;
    std::vector<std::string> tried;  // the keys remove() was asked for, in order

private:
    bool hasKeysUnder(const std::string& key) const {
        for (const std::string& other : keys) {
            // The size check leaves out the key itself, and matching the key plus a backslash
            // keeps a sibling with a longer name from counting. For example, kDefaults starts with
            // kQtProject followed by a backslash, so kQtProject has a key under it, while
            // "Software\\QtProjectX" would not.
            if (other.size() > key.size() && other.compare(0, key.size() + 1, key + "\\") == 0) {
                return true;
            }
        }
        return false;
    }
};

const std::string kSoftware = "Software";
const std::string kQtProject = "Software\\QtProject";
const std::string kDefaults = "Software\\QtProject\\OrganizationDefaults";
const std::string kOtherProgram = "Software\\QtProject\\OtherProgram";

struct KeysCase {
    std::string name;
    Keys before;
    Keys made;     // the keys the step (or another program meanwhile) creates
    Keys written;  // the keys a value is put into meanwhile
    Keys after;
    std::vector<std::string> removed;  // asked for, in order
};

void PrintTo(const KeysCase& c, std::ostream* out) {
    *out << c.name;
}

class CreatedKeysTest : public ::testing::TestWithParam<KeysCase> {};

// The tree starts as before, and CreatedKeys is built from it before the made keys appear. The
// made keys therefore count as new, and the before keys as already there.
TEST_P(CreatedKeysTest, RemovesTheEmptyKeysThatWereNotThere) {
    const KeysCase& c = GetParam();
    FakeTree tree(c.before);
    // The keys are listed outer first. The cases expect removal to be tried inner first, because
    // the outer key has the inner under it until the inner goes.
    CreatedKeys created(tree,
                        {QString::fromStdString(kQtProject), QString::fromStdString(kDefaults)});
    tree.keys.insert(c.made.begin(), c.made.end());
    // Replacing withValues rather than adding to it is enough, since the before keys in every case
    // hold no values.
    tree.withValues = c.written;
    created.removeCreated();
    EXPECT_EQ(tree.keys, c.after);
    EXPECT_EQ(tree.tried, c.removed);
}

// Only keys that are empty at removal time are asked for. In WrittenMeanwhile nothing is tried:
// kDefaults holds a value, and kQtProject keeps it as a key under it. In
// AnotherProgramsKeyMadeMeanwhile, kOtherProgram keeps kQtProject from being tried.
INSTANTIATE_TEST_SUITE_P(
    Keys, CreatedKeysTest,
    ::testing::Values(KeysCase{"BothMadeAndLeftEmpty",
                               {kSoftware},
                               {kQtProject, kDefaults},
                               {},
                               {kSoftware},
                               {kDefaults, kQtProject}},
                      KeysCase{"NothingMade", {kSoftware}, {}, {}, {kSoftware}, {}},
                      KeysCase{"BothThereBefore",
                               {kSoftware, kQtProject, kDefaults},
                               {},
                               {},
                               {kSoftware, kQtProject, kDefaults},
                               {}},
                      KeysCase{"TheOuterThereBefore",
                               {kSoftware, kQtProject},
                               {kDefaults},
                               {},
                               {kSoftware, kQtProject},
                               {kDefaults}},
                      KeysCase{"AnotherProgramsSettingsBeside",
                               {kSoftware, kQtProject, kOtherProgram},
                               {kDefaults},
                               {},
                               {kSoftware, kQtProject, kOtherProgram},
                               {kDefaults}},
                      KeysCase{"WrittenMeanwhile",
                               {kSoftware},
                               {kQtProject, kDefaults},
                               {kDefaults},
                               {kSoftware, kQtProject, kDefaults},
                               {}},
                      KeysCase{"AnotherProgramsKeyMadeMeanwhile",
                               {kSoftware},
                               {kQtProject, kDefaults, kOtherProgram},
                               {},
                               {kSoftware, kQtProject, kOtherProgram},
                               {kDefaults}}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

#ifdef Q_OS_WIN

// The same with the registry itself, under a key of the test's own in HKEY_CURRENT_USER.
class UserRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root must not exist yet, so the test never takes over or deletes a key it did not
        // make. The root is made before any note is taken, so it counts as there before.
        ASSERT_FALSE(registry_.exists(root_));
        make(root_);
    }

    void TearDown() override {
        // Deleting goes innermost first, because a key with keys under it cannot be deleted this
        // way. Failures for keys already gone are ignored.
        for (const QString& key : {defaults_, settings_, root_}) {
            RegDeleteKeyW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(key.utf16()));
        }
    }

    static void make(const QString& key) {
        HKEY handle = nullptr;
        // Any missing keys on the path are created as well, so making defaults_ also makes
        // settings_.
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(key.utf16()), 0,
                            nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
        // Only the key's existence matters, so the handle is closed at once.
        RegCloseKey(handle);
    }

    static void putValue(const QString& key) {
        const wchar_t text[] = L"file:///C:/elsewhere";
        // sizeof text counts the terminating null, as REG_SZ data sizes in bytes include it.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(key.utf16()),
                                  L"lastVisited", REG_SZ, text, sizeof text),
                  ERROR_SUCCESS);
    }

    UserRegistry registry_;
    const QString root_ =
        QStringLiteral("Software\\dunmarrow-registry-keys-test-%1").arg(GetCurrentProcessId());
    const QString settings_ = root_ + QStringLiteral("\\Settings");
    const QString defaults_ = settings_ + QStringLiteral("\\Defaults");
};

TEST_F(UserRegistryTest, KeysMadeAfterTheNoteAndLeftEmptyGo) {
    CreatedKeys created(registry_, {root_, settings_, defaults_});
    make(defaults_);  // and the settings' key with it
    EXPECT_TRUE(registry_.isEmpty(defaults_));
    // settings_ is new too but not empty, since defaults_ lies under it. Once defaults_ goes,
    // settings_ is empty and goes after it.
    EXPECT_FALSE(registry_.isEmpty(settings_));  // a key in it
    created.removeCreated();
    EXPECT_FALSE(registry_.exists(defaults_));
    EXPECT_FALSE(registry_.exists(settings_));
    EXPECT_TRUE(registry_.exists(root_));
}

TEST_F(UserRegistryTest, KeysWithValuesStay) {
    CreatedKeys created(registry_, {root_, settings_, defaults_});
    make(defaults_);
    putValue(defaults_);
    // The value keeps defaults_, and defaults_ in turn keeps settings_.
    EXPECT_FALSE(registry_.isEmpty(defaults_));
    created.removeCreated();
    EXPECT_TRUE(registry_.exists(defaults_));
    EXPECT_TRUE(registry_.exists(settings_));
}

// Neither key has been made here, so exists and isEmpty are both false.
TEST_F(UserRegistryTest, AMissingKeyIsNotEmpty) {
    EXPECT_FALSE(registry_.exists(settings_));
    EXPECT_FALSE(registry_.isEmpty(settings_));
}

#endif

}  // namespace
}  // namespace dunmarrow::testing
