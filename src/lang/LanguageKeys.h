#pragma once

#include <array>

// Every key the program reads from a language file, in one place: the main window applies
// them, and the tests check the shipped files and write their own from the same lists.
namespace language_keys {

// What the file says of itself: the language's name in the menu, and the locale in which Qt
// writes its own texts.
inline constexpr std::array<const char*, 2> kFile = {"Language", "Locale"};

// Texts kept for the other windows and messages, in the order they are looked up.
inline constexpr std::array<const char*, 57> kKeptTexts = {"Cancel",
                                                           "Apply",
                                                           "URL",
                                                           "Description",
                                                           "ClipBoardHook",
                                                           "Run",
                                                           "AutoRun",
                                                           "RunMinimize",
                                                           "LoadLastFile",
                                                           "ControlOptions",
                                                           "HookHTTP",
                                                           "HookFTP",
                                                           "HookMailTo",
                                                           "HookFiles",
                                                           "AboutUpdate",
                                                           "AboutHome",
                                                           "AboutMail2Author",
                                                           "LinkCollections",
                                                           "AllFiles",
                                                           "NewCollectionName",
                                                           "Category",
                                                           "Confirmation",
                                                           "SureToDeleteCategory",
                                                           "SureToDeleteLink",
                                                           "Install",
                                                           "Uninstall",
                                                           "UninstallComplete",
                                                           "CreateShortcutOnDesktop",
                                                           "CreateShortcutInQuickLaunch",
                                                           "AssociateWithPelvor",
                                                           "NotSaved",
                                                           "CategoryRequired",
                                                           "BookmarkFiles",
                                                           "ImportDone",
                                                           "CollectionNameRequired",
                                                           "ReplaceFile",
                                                           "NoBackup",
                                                           "CollectionMissing",
                                                           "ImportStopped",
                                                           "ImportStoppedList",
                                                           "ImportStoppedNul",
                                                           "ImportUnknownEncoding",
                                                           "ManualPage",
                                                           "ChangedOnDisk",
                                                           "ReplaceOnDisk",
                                                           "OpenDiskVersion",
                                                           "SaveElsewhere",
                                                           "ChangedOnDiskUnsaved",
                                                           "RecoveryFound",
                                                           "FirstCategory",
                                                           "InvalidMask",
                                                           "BrowserColumn",
                                                           "ProfileColumn",
                                                           "BookmarksColumn",
                                                           "NoBrowserProfiles",
                                                           "ProfileUnreadable",
                                                           "DropLinks"};

// The texts of the link check's windows, kept with the others.
inline constexpr std::array<const char*, 20> kLinkCheckTexts = {
    "LinkCheckTitle",   "LinkCheckProgress", "LinkCheckResultsTitle",
    "LinkCheckSummary", "LinkResult",        "LinkDetail",
    "LinkDead",         "LinkMoved",         "LinkFine",
    "LinkNotChecked",   "LinkUnknownHost",   "LinkRefused",
    "LinkTimeout",      "LinkRedirectLoop",  "LinkTooManyRedirects",
    "LinkNotWeb",       "LinkDeleteDead",    "LinkReplaceMoved",
    "LinkSureToDelete", "LinkClose"};

// The find window's own texts; its column titles are the kept Category, URL and Description.
inline constexpr std::array<const char*, 4> kFindTexts = {"FindTitle", "FindWhat", "FoundLinks",
                                                          "FoundFirstLinks"};

// The captions of the menus and their items, each with one access key marked by "&".
inline constexpr std::array<const char*, 31> kMenuCaptions = {"MFile",
                                                              "MFileNew",
                                                              "MFileOpen",
                                                              "MFileSave",
                                                              "MFileSaveAs",
                                                              "MFileImport",
                                                              "MFileImportBrowser",
                                                              "MFileExport",
                                                              "MFileExit",
                                                              "MEdit",
                                                              "MEditImageEdit",
                                                              "MEditImageClear",
                                                              "MEditAddCategory",
                                                              "MEditAddSubCategory",
                                                              "MEditDelCategory",
                                                              "MEditAddLink",
                                                              "MEditDelLink",
                                                              "MEditModifyLink",
                                                              "MEditCopy2Clipboard",
                                                              "MEditMoveUp",
                                                              "MEditMoveDown",
                                                              "MEditFind",
                                                              "MEditCheckLinks",
                                                              "MEditCheckAllLinks",
                                                              "MOptions",
                                                              "MOptionsSettings",
                                                              "MOptionsLanguage",
                                                              "MHelp",
                                                              "MHelpManual",
                                                              "MHelpAbout",
                                                              "MPopupRestore"};

} // namespace language_keys
