#include "lang/LangValue.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <ostream>
#include <string>
#include <string_view>

// The language files that ship beside the program, read with the program's own reader.

namespace {

const std::string kLangFolder = PELVOR_LANG_DATA;

struct ShippedFile
{
    const char* name;
    const char* displayName; // the text of "Language", in the file's own code page
};

const ShippedFile kFiles[] = {
    {"English.LNG", "English"},
    {"Russian.LNG", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"}, // "Русский" in Windows-1251
};

// Every key the program asks a language file for.
const char* const kKeys[] = {
    "Language", "Locale",
    "Cancel", "Apply", "URL", "Description", "ClipBoardHook", "Run", "AutoRun", "RunMinimize",
    "LoadLastFile", "ControlOptions", "HookHTTP", "HookFTP", "HookMailTo", "HookFiles",
    "AboutUpdate", "AboutHome", "AboutMail2Author", "LinkCollections", "AllFiles",
    "NewCollectionName", "Category", "Confirmation", "SureToDeleteCategory", "SureToDeleteLink",
    "Install", "Uninstall", "UninstallComplete", "CreateShortcutOnDesktop",
    "CreateShortcutInQuickLaunch", "AssociateWithPelvor", "NotSaved",
    "MFile", "MFileNew", "MFileOpen", "MFileSave", "MFileSaveAs", "MFileImport", "MFileExport",
    "MFileExit",
    "MEdit", "MEditImageEdit", "MEditImageClear", "MEditAddCategory", "MEditAddSubCategory",
    "MEditDelCategory", "MEditAddLink", "MEditDelLink", "MEditModifyLink", "MEditCopy2Clipboard",
    "MEditMoveUp", "MEditMoveDown", "MEditFind",
    "MOptions", "MOptionsSettings", "MOptionsLanguage",
    "MHelp", "MHelpManual", "MHelpAbout",
    "MPopupRestore",
    "BookmarkFiles", "ImportDone", "CategoryRequired",
    "CollectionNameRequired", "ReplaceFile", "NoBackup", "CollectionMissing",
    "FirstCategory", "InvalidMask",
};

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
    for (const char* key : kKeys) {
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
    for (const char* key : kKeys) {
        if (!std::string_view(key).starts_with("M"))
            continue;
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

// Every language key named in the program's sources: the kept texts, the texts looked up by
// key, and the keys given to the reader itself. A key added to the program later is found here
// without anyone listing it.
std::set<std::string> keysTheProgramLooksUp(std::set<std::string>& kept)
{
    const std::regex lookUp(R"re(\b(?:KeptText|text)\(\s*"([A-Za-z0-9]+)"\s*\))re");
    const std::regex read(R"re(\bLangValue\([^;]*?"([A-Za-z0-9]+)"\s*\))re");
    const std::regex keptList(R"re(kKeptTextKeys\s*=\s*\{([^}]*)\})re");
    const std::regex quoted(R"re("([A-Za-z0-9]+)")re");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PELVOR_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const std::string text = readSource(entry.path());
        collect(text, lookUp, keys);
        collect(text, read, keys);
        std::smatch list;
        if (std::regex_search(text, list, keptList)) {
            const std::string entries = list[1].str();
            collect(entries, quoted, kept);
        }
    }
    keys.insert(kept.begin(), kept.end());
    return keys;
}

} // namespace

TEST(ShippedLanguageFiles, HoldEveryKeyTheProgramLooksUp)
{
    std::set<std::string> kept;
    const std::set<std::string> keys = keysTheProgramLooksUp(kept);
    ASSERT_GT(kept.size(), 30u) << "the list of kept texts was not found in the sources";
    ASSERT_TRUE(keys.contains("MFileSave") && keys.contains("Language") && keys.contains("Install"));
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
