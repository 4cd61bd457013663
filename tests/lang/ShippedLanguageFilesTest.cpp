#include "lang/LangValue.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    "Language",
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
    "MEditMoveUp", "MEditMoveDown",
    "MOptions", "MOptionsSettings", "MOptionsLanguage",
    "MHelp", "MHelpManual", "MHelpAbout",
    "MPopupRestore",
    "BookmarkFiles", "ImportDone", "CategoryRequired",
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

INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguageFile, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<ShippedFile>& info) {
                             const std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });
