#include "lang/LangValue.h"
#include "lang/LanguageKeys.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The language files that ship beside the program, read with the program's own reader.

namespace {

const std::string kLangFolder = PELVOR_LANG_DATA;

struct ShippedFile
{
    const char* name;
    const char* displayName; // the text of "Language", in the file's own code page
};

const ShippedFile kFiles[] = {
    {"English.LNG", "English"}, {"Russian.LNG", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"}, // "Русский" in Windows-1251
};

// Every key the program asks a language file for.
std::vector<const char*> allKeys()
{
    std::vector<const char*> keys;
    const auto add = [&keys](const auto& group) { keys.insert(keys.end(), group.begin(), group.end()); };
    add(language_keys::kFile);
    add(language_keys::kKeptTexts);
    add(language_keys::kLinkCheckTexts);
    add(language_keys::kUndoTexts);
    add(language_keys::kFindTexts);
    add(language_keys::kDuplicatesTexts);
    add(language_keys::kMenuCaptions);
    return keys;
}

void PrintTo(const ShippedFile& file, std::ostream* out)
{
    *out << file.name;
}

std::string path(const ShippedFile& file)
{
    return kLangFolder + "/" + file.name;
}

class ShippedLanguageFile : public testing::TestWithParam<ShippedFile>
{
};

} // namespace

TEST_P(ShippedLanguageFile, HoldsATextForEveryKey)
{
    for (const char* key : allKeys()) {
        const std::string text = LangValue(path(GetParam()), key);
        EXPECT_NE(text, "NotFound") << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

TEST_P(ShippedLanguageFile, NamesItsLanguageInItsOwnCodePage)
{
    EXPECT_EQ(LangValue(path(GetParam()), "Language"), GetParam().displayName);
}

// A menu caption marks exactly one access key.
TEST_P(ShippedLanguageFile, MenuCaptionsHaveOneAccessKey)
{
    for (const char* key : language_keys::kMenuCaptions) {
        const std::string text = LangValue(path(GetParam()), key);
        EXPECT_EQ(std::count(text.begin(), text.end(), '&'), 1) << key << ": " << text;
    }
}

// Within one menu no two items share an access key, letters compared without regard to case.
TEST_P(ShippedLanguageFile, AccessKeysDifferWithinEachMenu)
{
    const std::vector<std::vector<const char*>> menus = {
        {"MFile", "MEdit", "MOptions", "MHelp"},
        {"MEditImageEdit", "MEditImageClear", "MEditAddCategory", "MEditAddSubCategory", "MEditDelCategory",
         "MEditAddLink", "MEditDelLink", "MEditModifyLink", "MEditCopy2Clipboard", "MEditMoveUp",
         "MEditMoveDown", "MEditFind"},
        // The tray menu.
        {"MPopupRestore", "MOptionsSettings", "MEditAddLink", "MEditFind", "MFileSave", "MFileExit"},
    };
    for (const auto& menu : menus) {
        std::map<std::string, std::string> keys;
        for (const char* key : menu) {
            const std::string text = LangValue(path(GetParam()), key);
            const std::size_t amp = text.find('&');
            ASSERT_NE(amp, std::string::npos) << key;
            // The shipped files hold one byte a letter (ASCII and Windows-1251).
            const std::string letter = platform::AnsiLowerCase(text.substr(amp + 1, 1));
            const auto [found, added] = keys.emplace(letter, key);
            EXPECT_TRUE(added) << key << " and " << found->second << " share the access key " << letter;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguageFile, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<ShippedFile>& info) {
                             const std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

namespace {

std::string readSource(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void collect(const std::string& text, const std::regex& pattern, std::set<std::string>& keys)
{
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        keys.insert((*it)[1].str());
}

// Every language key named in the program's sources: the texts looked up by key, and the keys
// given to the reader itself. A key added to the program later is found here without anyone
// listing it.
std::set<std::string> keysTheProgramLooksUp()
{
    const std::regex lookUp(R"re(\b(?:KeptText|text)\(\s*"([A-Za-z0-9]+)"\s*\))re");
    const std::regex read(R"re(\bLangValue\([^;]*?"([A-Za-z0-9]+)"\s*\))re");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PELVOR_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const std::string text = readSource(entry.path());
        collect(text, lookUp, keys);
        collect(text, read, keys);
    }
    return keys;
}

} // namespace

TEST(ShippedLanguageFiles, HoldEveryKeyTheProgramLooksUp)
{
    const std::vector<const char*> listed = allKeys();
    const std::set<std::string> table(listed.begin(), listed.end());
    std::set<std::string> kept(language_keys::kKeptTexts.begin(), language_keys::kKeptTexts.end());
    kept.insert(language_keys::kLinkCheckTexts.begin(), language_keys::kLinkCheckTexts.end());
    std::set<std::string> keys = keysTheProgramLooksUp();
    ASSERT_TRUE(keys.contains("MFileSave") && keys.contains("Language") && keys.contains("Cancel"));
    // The table of keys is the whole list: a key the program asks for is in it.
    for (const std::string& key : keys)
        EXPECT_TRUE(table.contains(key)) << key << " is looked up but not in the table of language keys";
    keys.insert(table.begin(), table.end());
    for (const std::string& key : keys) {
        for (const ShippedFile& file : kFiles)
            EXPECT_NE(LangValue(kLangFolder + "/" + file.name, key), "NotFound") << file.name << ": " << key;
    }
    // A text asked for by key is one the language keeps, or it would always be empty.
    const std::regex keptLookUp(R"re(\bKeptText\(\s*"([A-Za-z0-9]+)"\s*\))re");
    std::set<std::string> askedKept;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PELVOR_SOURCE_DIR))
        if (entry.path().extension() == ".cpp")
            collect(readSource(entry.path()), keptLookUp, askedKept);
    for (const std::string& key : askedKept)
        EXPECT_TRUE(kept.contains(key)) << key << " is asked for but not kept";
}
