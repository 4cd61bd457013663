// The registry routines against whichever registry the platform provides. Every test works
// below keys of its own and removes them again, so it runs unchanged against a real registry.
#include "settings/TovTools.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

using platform::OpenRegistryKey;
using platform::RegistryRoot;
using platform::RegistryType;
using platform::RegistryValue;

namespace {

// Every user and machine value the tests write lies below this key, so deleting it in both roots
// removes all of them.
const std::string kBase = "Software\\PelvorTest";
// Three levels below kBase, so writes must create the missing levels in between, and deleting kKey
// can be checked against siblings that stay under kBase.
const std::string kKey = kBase + "\\Orbent\\Pelvor";

class TovTools : public testing::Test
{
protected:
    // TearDown runs after each test, including a failed one, so the next test starts with none of
    // these keys; it relies on the delete routines throwing nothing for a key that is already
    // gone.
    void TearDown() override
    {
        DeleteUserKey(kBase);
        DeleteMachineKey(kBase);
        DeleteClassesKey(".PelvorTest");
    }

    // put writes a raw typed value through the platform layer, bypassing the routines under test,
    // so a test can plant any type or length of data; opening with true creates a missing key, as
    // the failure cases show by writing into a deleted kKey. ASSERT_TRUE inside a void helper only
    // returns from put, so the calling test goes on after a failed write.
    static void put(RegistryRoot root, const std::string& key, const std::string& name,
                    const RegistryValue& value)
    {
        const auto opened = OpenRegistryKey(root, key, true);
        ASSERT_TRUE(opened && opened->WriteValue(name, value));
    }

    // get reads the stored type and bytes as they are, so tests can check exactly what a write
    // routine stored; a missing key and a missing value both give nullopt.
    static std::optional<RegistryValue> get(RegistryRoot root, const std::string& key,
                                            const std::string& name)
    {
        const auto opened = OpenRegistryKey(root, key, false);
        return opened ? opened->ReadValue(name) : std::nullopt;
    }

    // Declared before m_folder, so the folder exists when the variable is set and is removed only
    // after the variable is restored.
    testing_support::TempDir m_registry;
    testing_support::ScopedEnvironment m_folder{"PELVOR_REGISTRY", m_registry.path().c_str()};
};

// Little-endian, the raw form of a DWord: 0x110 gives bytes 10 01 00 00, and 0x80000000 gives 00
// 00 00 80.
std::string dword(std::uint32_t n)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes;
}

// One bad case: a label for SCOPED_TRACE, a step that plants data, the call that must throw, and
// the exact text the ERegistryError must carry.
struct Failure
{
    const char* what;
    std::function<void()> prepare;
    std::function<void()> call;
    std::string message;
};

} // namespace

// A call that returns is reported as "no error"; an exception of any other type escapes the loop
// and fails the whole test.
TEST_F(TovTools, EveryFailureText)
{
    // The bytes "1" and a zero, typed String, to plant a flag of the wrong type.
    const RegistryValue text{RegistryType::String, std::string("1\0", 2)};
    const RegistryValue flag{RegistryType::DWord, dword(1)};
    const Failure failures[] = {
        {"string into a missing key", [] {}, [] { WriteUserString(kKey, "LastFile", "a.plv"); },
         "Failed to set data for 'LastFile'"},
        {"flag of a missing key", [] {}, [] { ReadUserFlag(kKey, "AutoRun"); },
         "Failed to get data for 'AutoRun'"},
        {"missing flag", [&] { put(RegistryRoot::CurrentUser, kKey, "Other", flag); },
         [] { ReadUserFlag(kKey, "AutoRun"); }, "Failed to get data for 'AutoRun'"},
        {"missing default value", [&] { put(RegistryRoot::CurrentUser, kKey, "Other", flag); },
         [] { ReadUserFlag(kKey, ""); }, "Failed to get data for ''"},
        {"flag stored as text", [&] { put(RegistryRoot::CurrentUser, kKey, "AutoRun", text); },
         [] { ReadUserFlag(kKey, "AutoRun"); }, "Invalid data type for 'AutoRun'"},
        {"flag stored as binary",
         [&] {
             put(RegistryRoot::CurrentUser, kKey, "AutoRun", {RegistryType::Binary, dword(1)});
         },
         [] { ReadUserFlag(kKey, "AutoRun"); }, "Invalid data type for 'AutoRun'"},
        {"flag too long for a number",
         [&] {
             // Eight bytes typed DWord pass the type check but not the size check, so this gives
             // the get-data message, not the type message.
             put(RegistryRoot::CurrentUser, kKey, "AutoRun", {RegistryType::DWord, dword(1) + dword(0)});
         },
         [] { ReadUserFlag(kKey, "AutoRun"); }, "Failed to get data for 'AutoRun'"},
        {"text stored as flag", [&] { put(RegistryRoot::CurrentUser, kKey, "Language", flag); },
         [] { ReadUserString(kKey, "Language"); }, "Invalid data type for 'Language'"},
        {"text stored as binary",
         [&] {
             // Three bytes of Binary data are refused with the type message, whereas an empty
             // Binary value reads as the empty text.
             put(RegistryRoot::CurrentUser, kKey, "Language", {RegistryType::Binary, "abc"});
         },
         [] { ReadUserString(kKey, "Language"); }, "Invalid data type for 'Language'"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        failure.prepare();
        try {
            failure.call();
            ADD_FAILURE() << "no error";
        } catch (const ERegistryError& error) {
            EXPECT_EQ(std::string(error.what()), failure.message);
        }
        // Deleting kBase after every case keeps one case's planted value from meeting the next;
        // the first two cases need the key to be absent.
        DeleteUserKey(kBase);
    }
    EXPECT_FALSE(UserKeyExists(kKey)); // the failed WriteUserString created nothing
}

// A missing key, a missing value, a String holding only its zero and a Binary with no bytes all
// read as the empty text without throwing, unlike flags and integers, which throw for a missing
// value.
TEST_F(TovTools, ReadUserStringOfMissingOrEmptyDataIsTheEmptyText)
{
    EXPECT_EQ(ReadUserString(kKey, "LastFile"), "");
    put(RegistryRoot::CurrentUser, kKey, "Empty", {RegistryType::String, std::string(1, '\0')});
    put(RegistryRoot::CurrentUser, kKey, "NoBytes", {RegistryType::Binary, ""});
    // The key exists now, but the value still does not.
    EXPECT_EQ(ReadUserString(kKey, "LastFile"), "");
    EXPECT_EQ(ReadUserString(kKey, "Empty"), "");
    EXPECT_EQ(ReadUserString(kKey, "NoBytes"), "");
}

TEST_F(TovTools, TextsAreStoredUnchangedWithOneZeroAndEndAtTheFirstZero)
{
    struct Case
    {
        RegistryValue stored;
        std::string read;
    };
    // Stored text ends at its first zero: "ab\0cd\0" reads as "ab"; data with no zero reads whole;
    // ExpandString reads like String, with %HOME% left unexpanded.
    const Case cases[] = {
        {{RegistryType::String, std::string("ab\0cd\0", 6)}, "ab"},
        {{RegistryType::String, "no zero"}, "no zero"},
        {{RegistryType::ExpandString, std::string("%HOME%/a\0", 9)}, "%HOME%/a"},
    };
    for (const Case& c : cases) {
        put(RegistryRoot::CurrentUser, kKey, "v", c.stored);
        EXPECT_EQ(ReadUserString(kKey, "v"), c.read);
    }
    // The empty text, four bytes above 0x7F, 2000 characters, and quotes, backslash and equals
    // sign all come back byte for byte, and each is stored as a String with exactly one zero
    // appended.
    for (const std::string& text : {std::string(""), std::string("Кламбир"), std::string("\xca\xeb\xe0\xec"),
                                    std::string(2000, 'x'), std::string("a\"b\\c=d")}) {
        WriteUserString(kKey, "LastFile", text);
        EXPECT_EQ(get(RegistryRoot::CurrentUser, kKey, "LastFile"),
                  (RegistryValue{RegistryType::String, text + '\0'}));
        EXPECT_EQ(ReadUserString(kKey, "LastFile"), text);
    }
}

TEST_F(TovTools, FlagsAreFourByteNumbersAndAnyNonZeroIsOn)
{
    WriteUserFlag(kKey, "RunMinimize", true);
    WriteUserFlag(kKey, "AutoRun", false);
    EXPECT_EQ(get(RegistryRoot::CurrentUser, kKey, "RunMinimize"),
              (RegistryValue{RegistryType::DWord, dword(1)}));
    EXPECT_EQ(get(RegistryRoot::CurrentUser, kKey, "AutoRun"),
              (RegistryValue{RegistryType::DWord, dword(0)}));
    // Any nonzero DWord reads as on, including 0x100, whose low byte is zero, and 0x80000000,
    // whose only set bit is in the last byte, so the read uses all four bytes.
    for (const std::uint32_t stored : {0u, 1u, 2u, 0x100u, 0x80000000u}) {
        put(RegistryRoot::CurrentUser, kKey, "Flag", {RegistryType::DWord, dword(stored)});
        EXPECT_EQ(ReadUserFlag(kKey, "Flag"), stored != 0) << stored;
    }
}

TEST_F(TovTools, IntegersAreSignedFourByteNumbers)
{
    // Negatives are stored in two's complement, e.g. -1 as FF FF FF FF, and read back signed; the
    // lowest int is written as -2147483647 - 1 because 2147483648 is not an int literal.
    for (const int number : {0, 1, 587, -1, -1920, 2147483647, -2147483647 - 1}) {
        WriteUserInteger(kKey, "Number", number);
        EXPECT_EQ(get(RegistryRoot::CurrentUser, kKey, "Number"),
                  (RegistryValue{RegistryType::DWord, dword(static_cast<std::uint32_t>(number))}));
        EXPECT_EQ(ReadUserInteger(kKey, "Number"), number);
    }
    // Two bytes 10 01 still read, as 0x10 + 0x01 * 256 = 0x110, while five bytes, a String and a
    // missing value each throw.
    put(RegistryRoot::CurrentUser, kKey, "Short", {RegistryType::DWord, std::string("\x10\x01", 2)});
    EXPECT_EQ(ReadUserInteger(kKey, "Short"), 0x110);
    put(RegistryRoot::CurrentUser, kKey, "Long", {RegistryType::DWord, std::string(5, '\1')});
    EXPECT_THROW(ReadUserInteger(kKey, "Long"), ERegistryError);
    put(RegistryRoot::CurrentUser, kKey, "Text", {RegistryType::String, std::string("5\0", 2)});
    EXPECT_THROW(ReadUserInteger(kKey, "Text"), ERegistryError);
    EXPECT_THROW(ReadUserInteger(kKey, "Missing"), ERegistryError);
}

TEST_F(TovTools, OnlyTheFlagAndMachineWritesCreateTheirKey)
{
    // WriteUserString throws for a missing key and creates no level of it, not even kBase;
    // WriteUserFlag creates every missing level, after which the string write succeeds.
    EXPECT_THROW(WriteUserString(kKey, "LastFile", "x"), ERegistryError);
    EXPECT_FALSE(UserKeyExists(kBase));
    WriteUserFlag(kKey, "AutoRun", true);
    EXPECT_TRUE(UserKeyExists(kKey));
    WriteUserString(kKey, "LastFile", "x");
    EXPECT_EQ(ReadUserString(kKey, "LastFile"), "x");

    // A machine write creates its key, here one level below the missing kKey, and stores the text
    // with one zero appended.
    WriteMachineString(kKey + "\\Run", "Pelvor", "/opt/pelvor");
    EXPECT_EQ(get(RegistryRoot::LocalMachine, kKey + "\\Run", "Pelvor"),
              (RegistryValue{RegistryType::String, std::string("/opt/pelvor\0", 12)}));
    CreateUserKey(kBase + "\\Made\\Here");
    EXPECT_TRUE(UserKeyExists(kBase + "\\Made\\Here"));
}

TEST_F(TovTools, KeyAndValueNamesIgnoreCaseAndKeepTheirSpelling)
{
    WriteUserFlag(kKey, "ClipboardHook", true);
    EXPECT_TRUE(UserKeyExists("SOFTWARE\\pelvortest\\ORBENT\\pelvor"));
    EXPECT_TRUE(UserValueExists("software\\PELVORTEST\\orbent\\Pelvor", "CLIPBOARDHOOK"));
    EXPECT_TRUE(ReadUserFlag(kKey, "clipboardhook"));
    // Writing through a differently spelled path and name updates the one existing value instead
    // of adding a second.
    WriteUserFlag("SOFTWARE\\PELVORTEST\\ORBENT\\PELVOR", "clipboardHOOK", false);
    EXPECT_FALSE(ReadUserFlag(kKey, "ClipboardHook"));
    // Only one subkey, keeping the spelling it was created with, although it was written again in
    // capitals.
    EXPECT_EQ(OpenRegistryKey(RegistryRoot::CurrentUser, kBase, false)->SubKeyNames(),
              std::vector<std::string>{"Orbent"});
    // No default value was written; a missing key gives false rather than an error.
    EXPECT_FALSE(UserValueExists(kKey, ""));
    EXPECT_FALSE(UserValueExists(kKey + "\\Missing", "ClipboardHook"));
}

TEST_F(TovTools, DeletingAKeyRemovesEveryLevelBelowItAndNothingElse)
{
    // The sibling whose name only starts with the deleted key's name checks that deletion does not
    // match by prefix.
    for (const char* path : {"\\Orbent\\Pelvor\\A\\A1", "\\Orbent\\Pelvor\\A\\A2", "\\Orbent\\Pelvor\\B",
                             "\\Orbent\\Pelvor2", "\\Orbent\\Other"})
        WriteUserFlag(kBase + path, "x", true);
    WriteUserFlag(kKey, "AutoRun", true);
    DeleteUserKey(kKey);
    EXPECT_FALSE(UserKeyExists(kKey));
    EXPECT_FALSE(UserKeyExists(kKey + "\\A\\A1"));
    EXPECT_TRUE(UserKeyExists(kBase + "\\Orbent\\Pelvor2"));
    EXPECT_TRUE(UserKeyExists(kBase + "\\Orbent\\Other"));
    // Deleting a key again, or a path that never existed, throws nothing.
    DeleteUserKey(kKey);
    DeleteUserKey(kBase + "\\Missing\\Key");

    WriteMachineString(kKey + "\\Uninstall\\Pelvor", "DisplayName", "Кламбир");
    WriteMachineString(kKey + "\\Uninstall\\Pelvor\\Deeper", "", "x");
    // Spelled in other case, the delete still removes the key with its value and its deeper
    // subkey, while the parent stays.
    DeleteMachineKey(kKey + "\\uninstall\\PELVOR");
    EXPECT_FALSE(get(RegistryRoot::LocalMachine, kKey + "\\Uninstall\\Pelvor", "DisplayName"));
    EXPECT_TRUE(OpenRegistryKey(RegistryRoot::LocalMachine, kKey + "\\Uninstall", false));

    put(RegistryRoot::ClassesRoot, ".PelvorTest", "",
        {RegistryType::String, std::string("linkcollection\0", 15)});
    put(RegistryRoot::ClassesRoot, ".PelvorTest\\ShellNew", "NullFile",
        {RegistryType::String, std::string(1, '\0')});
    // The lower-case name removes the class key together with its subkey.
    DeleteClassesKey(".pelvortest");
    EXPECT_FALSE(OpenRegistryKey(RegistryRoot::ClassesRoot, ".PelvorTest", false));
}

TEST_F(TovTools, DeleteMachineValueIsSilent)
{
    WriteMachineString(kKey, "Pelvor", "/opt/pelvor");
    WriteMachineString(kKey, "Other", "kept");
    // Names match in any case, so "PELVOR" removes the value; the repeat and the delete below a
    // missing key throw nothing, and the other value stays.
    DeleteMachineValue(kKey, "PELVOR");
    DeleteMachineValue(kKey, "Pelvor");
    DeleteMachineValue(kKey + "\\Missing", "Pelvor");
    EXPECT_FALSE(get(RegistryRoot::LocalMachine, kKey, "Pelvor"));
    EXPECT_TRUE(get(RegistryRoot::LocalMachine, kKey, "Other"));
}
