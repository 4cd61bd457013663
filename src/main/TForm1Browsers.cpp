/*
 * Imports bookmarks into the collection as a new category, either from a browser profile the user
 * picks in a dialog or from a dropped file. Both routes pass importAsCategory a category name and
 * a lambda that reads the file into that category. Without PELVOR_WITH_EXCHANGE only the
 * dropped-file route exists, and it always throws an open error.
 */
#include "main/TForm1.h"

#include "platform/Errors.h"

// Import from browser: the bookmarks of a browser's profile, read where the browser keeps them.

#ifdef PELVOR_WITH_EXCHANGE

#include "controls/ApplicationError.h"
#include "exchange/BrowserBookmarks.h"
#include "exchange/BrowserProfiles.h"
#include "main/MenuText.h"
#include "main/TBrowserImportWindow.h"

#include <filesystem>

void TForm1::file_import_browserClick()
{
    // The window is made once and kept, but its language and profile list are refreshed at each
    // opening.
    if (!BrowserImportWindow)
        BrowserImportWindow = new TBrowserImportWindow(this);
    BrowserImportWindow->ApplyLanguage([this](const char* key) { return KeptText(key); },
                                       menuText(file_import_browser));
    BrowserImportWindow->SetProfiles(exchange::FindBrowserProfiles(exchange::UserBrowserPlaces()));
    if (BrowserImportWindow->exec() != QDialog::Accepted)
        return;
    const int chosen = BrowserImportWindow->Chosen();
    // A negative choice means no profile was picked.
    if (chosen >= 0)
        ImportBrowserProfile(BrowserImportWindow->Profiles()[static_cast<std::size_t>(chosen)]);
}

void TForm1::ImportBrowserProfile(const exchange::BrowserProfile& profile)
{
    importAsCategory(profile.browser + " - " + profile.profile,
                     [&](TTovTreeNodes& items, TTovTreeNode* category) {
                         return exchange::ImportAnyBookmarkFile(profile.path, items, category);
                     });
}

void TForm1::importDroppedBookmarks(const std::string& path)
{
    // The category takes the file's stem: "/tmp/favs.html" gives "favs".
    importAsCategory(std::filesystem::path(path).stem().string(),
                     [&](TTovTreeNodes& items, TTovTreeNode* category) {
                         return exchange::ImportAnyBookmarkFile(path, items, category);
                     });
}

#else

void TForm1::importDroppedBookmarks(const std::string& path)
{
    throw EFOpenError(formatMessage("Cannot open file %s", path));
}

#endif
