// The registry store against whichever registry the platform provides: the emulated one on Linux,
// the system's own on Windows. Both must behave alike; where they once differed, the system's
// behaviour is what these tests hold. Every test works below a key of its own and removes it.
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::OpenRegistryKey;
using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;
using testing_support::UserText;

namespace {

// Every test works below this key. SetUp and TearDown remove it with all its subkeys, so no test
// sees another's data.
const std::string kBase = "Software\\PelvorStoreTest";

// Opens a key below the current user's root and returns null when it cannot. With create set,
// missing keys along the path are made as well.
std::unique_ptr<RegistryKey> open(const std::string& path, bool create = false)
{
    return OpenRegistryKey(RegistryRoot::CurrentUser, path, create);
}

// Deletes depth first, because only a key without subkeys can be deleted. Each key is then removed
// by asking its parent for the last name on the path. For a path that does not exist, nothing is
// deleted.
void removeTree(const std::string& path)
{
    if (const auto key = open(path)) {
        const std::vector<std::string> names = key->SubKeyNames();
        // Counts down with i-- > 0, so the loop stops after index 0 without the unsigned index
        // wrapping.
        for (std::size_t i = names.size(); i-- > 0;)
            removeTree(path + '\\' + names[i]);
    }
    const auto cut = path.rfind('\\');
    if (const auto parent = open(path.substr(0, cut)))
        parent->DeleteSubKey(path.substr(cut + 1));
}

class RegistryStore : public testing::Test
{
protected:
    void SetUp() override { removeTree(kBase); }
    void TearDown() override { removeTree(kBase); }

    testing_support::TempDir m_registry;
    // Sets PELVOR_REGISTRY to the temporary folder for the fixture's life. It relies on m_registry
    // being declared first, because members are built in declaration order, and SetUp runs only
    // after both exist.
    testing_support::ScopedEnvironment m_folder{"PELVOR_REGISTRY", m_registry.path()};
};

} // namespace

TEST_F(RegistryStore, ValuesKeepTheirTypeAndBytesAndTextsGetTheirFinalZero)
{
    std::string everyByte;
    for (int b = 1; b < 256; ++b)
        everyByte += static_cast<char>(b);
    struct Case
    {
        const char* what;
        RegistryValue written;
        std::string stored;
    };
    // A String, ExpandString or MultiString without a final zero gets one, so "abc" becomes
    // "abc\0". One that already ends in a zero, even two, is kept as is. An empty text stays
    // empty. Other types keep their bytes, even a two-byte dword.
    const Case cases[] = {
        {"text", {RegistryType::String, std::string("abc\0", 4)}, std::string("abc\0", 4)},
        {"text without its zero", {RegistryType::String, "abc"}, std::string("abc\0", 4)},
        {"zero inside", {RegistryType::String, std::string("ab\0cd", 5)}, std::string("ab\0cd\0", 6)},
        {"two final zeros", {RegistryType::String, std::string("abc\0\0", 5)}, std::string("abc\0\0", 5)},
        {"no bytes", {RegistryType::String, ""}, ""},
        {"expandable without zero", {RegistryType::ExpandString, "%PATH%"}, std::string("%PATH%\0", 7)},
        {"list without zero", {RegistryType::MultiString, "a"}, std::string("a\0", 2)},
        {"every byte of the code page", {RegistryType::String, everyByte + '\0'}, everyByte + '\0'},
        {"binary", {RegistryType::Binary, "abc"}, "abc"},
        {"short number", {RegistryType::DWord, "ab"}, "ab"},
        {"unknown type", {static_cast<RegistryType>(0x1234), "zz"}, "zz"},
        {"a megabyte", {RegistryType::Binary, std::string(1 << 20, 'b')}, std::string(1 << 20, 'b')},
    };
    const auto key = open(kBase, true);
    ASSERT_TRUE(key);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round writes the same name, so each write replaces the previous value, type
        // included.
        ASSERT_TRUE(key->WriteValue("v", c.written));
        EXPECT_EQ(key->ReadValue("v"), (RegistryValue{c.written.type, c.stored}));
    }
}

TEST_F(RegistryStore, NamesIgnoreCaseInEveryAlphabet)
{
    const auto key = open(kBase + UserText("\\Ключ"), true);
    ASSERT_TRUE(key);
    // Key and value names are matched ignoring case in Cyrillic, while SubKeyNames returns the
    // spelling used when the key was created.
    ASSERT_TRUE(key->WriteValue(UserText("Имя"), {RegistryType::DWord, std::string(4, '\1')}));
    EXPECT_TRUE(open(kBase + UserText("\\КЛЮЧ")));
    EXPECT_TRUE(key->ReadValue(UserText("иМЯ")));
    EXPECT_EQ(open(kBase)->SubKeyNames(), std::vector<std::string>{UserText("Ключ")});
}

TEST_F(RegistryStore, NameLengthsCountLetters)
{
    const auto key = open(kBase, true);
    ASSERT_TRUE(key);
    const RegistryValue value{RegistryType::String, std::string("x\0", 2)};
    // 16383 characters is the longest value name written, and 16384 is refused. A lookup by that
    // name also ignores case.
    EXPECT_TRUE(key->WriteValue(std::string(16383, 'v'), value));
    EXPECT_EQ(key->ReadValue(std::string(16383, 'V')), value);
    EXPECT_FALSE(key->WriteValue(std::string(16384, 'v'), value));
    std::string letters;
    for (int i = 0; i < 200; ++i)
        letters += UserText("ж");
    // A key name of 200 Cyrillic letters must be accepted, so the length limit counts letters.
    EXPECT_TRUE(open(kBase + "\\" + letters, true));
}

TEST_F(RegistryStore, KeyPathsWithAFinalSeparatorOrALeadingOne)
{
    // A trailing separator is ignored, and the key opens again with or without it and in another
    // case. A leading separator is refused both when opening and when creating, so no key B is
    // left behind.
    EXPECT_TRUE(open(kBase + "\\A\\", true));
    EXPECT_TRUE(open(kBase + "\\A"));
    EXPECT_TRUE(open(kBase + "\\a\\"));
    EXPECT_FALSE(open("\\" + kBase + "\\B", true));
    EXPECT_FALSE(open("\\" + kBase));
    EXPECT_EQ(open(kBase)->SubKeyNames(), std::vector<std::string>{"A"});
}

TEST_F(RegistryStore, AKeyDeletedWhileOpenTakesNoMoreValues)
{
    const auto key = open(kBase + "\\Gone", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteValue("x", {RegistryType::String, std::string("y\0", 2)}));
    // Once the key is deleted through its parent, the handle still open refuses writes, finds no
    // value and lists no subkeys, and the path no longer opens.
    ASSERT_TRUE(open(kBase)->DeleteSubKey("gone"));
    EXPECT_FALSE(key->WriteValue("x", {RegistryType::String, std::string("z\0", 2)}));
    EXPECT_FALSE(key->ReadValue("x"));
    EXPECT_TRUE(key->SubKeyNames().empty());
    EXPECT_FALSE(open(kBase + "\\Gone"));
}

TEST_F(RegistryStore, OnlyAKeyWithoutSubkeysCanBeDeleted)
{
    ASSERT_TRUE(open(kBase + "\\Parent\\Child", true));
    const auto base = open(kBase);
    // Deletion needs the name of a direct subkey that has no subkeys of its own. A parent with a
    // child fails and the child stays. A missing or empty name fails. The name is matched ignoring
    // case.
    EXPECT_FALSE(base->DeleteSubKey("Parent"));
    EXPECT_TRUE(open(kBase + "\\Parent\\Child"));
    EXPECT_FALSE(base->DeleteSubKey("Missing"));
    EXPECT_FALSE(base->DeleteSubKey(""));
    EXPECT_TRUE(open(kBase + "\\Parent")->DeleteSubKey("CHILD"));
    EXPECT_TRUE(base->DeleteSubKey("Parent"));
    EXPECT_TRUE(base->SubKeyNames().empty());
}

TEST_F(RegistryStore, TheDefaultValueHasTheEmptyName)
{
    const auto key = open(kBase, true);
    ASSERT_TRUE(key);
    // The default value is absent until written, so reading and deleting it both fail. After that
    // it is written, read and deleted by the empty name like any other value.
    EXPECT_FALSE(key->ReadValue(""));
    EXPECT_FALSE(key->DeleteValue(""));
    ASSERT_TRUE(key->WriteValue("", {RegistryType::String, std::string("d\0", 2)}));
    EXPECT_EQ(key->ReadValue(""), (RegistryValue{RegistryType::String, std::string("d\0", 2)}));
    EXPECT_TRUE(key->DeleteValue(""));
    EXPECT_FALSE(key->DeleteValue("missing"));
}
