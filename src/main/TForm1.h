#pragma once

#include "linkcheck/LinkChecker.h"
#include "model/AddressIndex.h"
#include "model/LinkDuplicates.h"
#include "model/MergeBaseHistory.h"
#include "model/VersionAncestry.h"
#include "model/VersionLog.h"
#include "platform/ClipboardViewerChain.h"
#include "platform/FileIdentity.h"
#include "ui_TForm1.h"

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class LanguageTable;
class LinkCheckProgress;
class QMimeData;
class TBrowserImportWindow;
class TDropCatcher;
class LinkCheckResults;
class QKeyEvent;
class QMenu;
class QSplitter;
class QTranslator;
class QTimer;
class TDuplicatesWindow;
class TFindWindow;
class TIconSet;
class TImageList;
class TTovTreeNode;
struct DocumentNotice;
struct MergeResult;
struct ConflictCopy;
class TTovTreeNodes;
struct FileDialogOptions;
namespace exchange {
struct BrowserProfile;
struct ImportSummary;
} // namespace exchange
enum class FileDialogMode;

// The main window: the category tree, the links of the selected category, the menus, the
// small buttons and the tray icon. Its handlers are split over several source files by
// concern: the window and tray here, the File commands, the language, the edit commands and
// the clipboard watcher each in a file of their own.
class TForm1 : public QMainWindow, public Ui::TForm1, public platform::ClipboardViewer
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The window and the tray.
    void FormCreate();
    void FormDestroy();
    void OnMinimize();
    void OnRestore();
    // Start-up without the window on screen: hidden in the tray, or minimised where none is.
    void StartOutOfSight();
    void WMMyNotify(QSystemTrayIcon::ActivationReason reason);
    void UpdateTitle();
    void TreeViewClick(QObject* sender);
    void ListViewCustomDrawItem(int row, QColor& background) const;
    void AddIconFile(const std::string& fileName);
    // The window's size and place (TForm1Layout.cpp): the designed window in the middle of the
    // screen, or the one stored in the settings key; and storing it there.
    void RestorePlacement();
    void SavePlacement() const;

    // The collection as a document.
    enum class TFileDialogMode { Open, Save };
    void PrepareFileDialog(TFileDialogMode mode);
    // False when the user chose to stop.
    bool AskSaveChanges();
    void file_newClick();
    void file_openClick(QObject* sender);
    // Reads CurrentFile into the tree without a question: the open command's second half, and
    // start-up's load. Raises for a file that is no regular file, or is damaged.
    void OpenCurrentFile(QObject* sender);
    void file_saveClick();
    void file_saveasClick();
    void FormCloseQuery(bool& canClose);
    void file_exitClick();
    // The folder new collections and the file dialogs start in: the program folder, or the
    // user's documents folder where the program folder takes no new file.
    static std::string DocumentFolder();
    // The full file name New makes of what the user typed; nothing for an empty name.
    static std::optional<std::string> NewCollectionFileName(const std::string& entered);

    // Other starts of the program, the end of the desktop session and signals
    // (TForm1Session.cpp).
    // A later start's request: the window comes out of the tray, and a collection file named
    // is opened as Open does, the unsaved-changes question first.
    void ShowOnRequest(const std::string& file);
    // A later start's request to end ("/un"): the close query; false when the user stopped it.
    bool EndOnRequest();
    // The desktop session ends and lets the program ask: the close query, without ending yet.
    bool SessionEndQuery();
    // The end with nobody to ask (a signal, a session that allows no questions): the settings
    // and, with unsaved changes, a recovery copy beside the collection are written.
    void WriteStateWithoutQuestion();
    void EndWithoutQuestion();
    // Writes the settings at the program's end, unless the settings key was removed meanwhile
    // by a removal.
    void SaveSettingsAtExit();
    // The recovery copy this collection would have; empty where there is none to be had.
    std::string RecoveryFile() const;
    // Where its recovery copy may be: beside it, then in the user's data folder (where the copy
    // goes when the collection's folder takes no new file).
    std::vector<std::string> RecoveryFiles() const;
    // After the collection was written to `path`.
    void CollectionSaved(const std::string& path);
    // At start: offers the recovery copy of the collection when there is one.
    void OfferRecoveryCopy();

    // The collection file as another program may change it (TForm1DiskWatch.cpp).
    // After loading or saving `path`: what it holds now is what the collection shows.
    void RememberDiskState(const std::string& path);
    // The same with what the file held as it was just read.
    void RememberDiskState(const std::string& path, std::optional<platform::FileIdentity> identity);
    // Before a save to `path`: when another program changed the file since, asks whether to
    // replace it, open the version on disk or save under another name. False: do not write.
    bool ConfirmSaveOverDisk(const std::string& path);
    // The window comes back or takes the focus: a collection changed on disk is loaded again
    // when nothing is modified here, or, once per change, the user is told.
    void CheckDiskChange();

    // The window comes back: the collection file changed on disk, then the sync services'
    // conflict copies of it, one question at a time.
    void CheckOutsideChanges();
    // Offers each conflict copy of the collection that a sync service wrote beside it, oldest
    // first: Yes merges it and moves it to the trash, No leaves it and asks no more about it.
    void CheckConflictCopies();

    // Merging another version of the collection into it (TForm1Merge.cpp).
    // Merges `theirs` (a collection file's bytes, from the file named `source`) into the
    // collection against `base` (none: a two-way merge) as one step of Undo, asking first when
    // it would delete more than a fifth of the base's links, and shows what it did. False when
    // the user said No; raises EReadError when `theirs` is no whole collection.
    bool MergeVersion(const std::string& theirs, const std::optional<std::string>& base,
                      const std::string& source);
    // The versions of the collection last loaded or saved, the bases of its merges.
    const MergeBaseHistory& MergeBases() const { return m_mergeBases; }

    // Bookmark files of browsers (TForm1Exchange.cpp): Import adds a file's tree under a new
    // top-level category, Export writes the whole collection.
    void file_importClick();
    void file_exportClick();
    // Import from browser (TForm1Browsers.cpp): the window lists the profiles of the user's
    // browsers; the chosen one comes in as a file does, under a category named after it.
    void file_import_browserClick();
    void ImportBrowserProfile(const exchange::BrowserProfile& profile);
    TBrowserImportWindow* BrowserImportWindow = nullptr;

    // Drag and drop (TForm1Drop.cpp): links dropped on a category of the tree or on the link
    // list are filed there; a collection file dropped on the window opens, a bookmark file is
    // imported; a link dragged out of the list carries its address and description.
    bool CanDropOn(QWidget* target, const QMimeData& data, QPoint point) const;
    void DropOn(QWidget* target, const QMimeData& data, QPoint point);
    QMimeData* ListViewDragData(QPoint point) const;

    // Languages.
    void AddLanguageFile(const std::string& fileName);
    std::string LanguageFileName(int index) const;
    std::string LanguageDisplayName(int index) const;
    void ApplyLanguage(const std::string& path);
    void LangClick(QAction* sender);
    // The language shown when the stored one cannot be read: the shipped one of the desktop's
    // language ("ru"), else English, else the first other one; -1 when there is none.
    int FallbackLanguage(const std::string& desktopLanguage) const;
    // The text kept for `key` by the last language applied; empty before the first.
    const std::string& KeptText(std::string_view key) const;

    // The commands that open the dialog window (TForm1Dialog.cpp).
    void a_link_addExecute();
    void a_link_modExecute();
    void a_image_changeExecute();
    void options_settingsClick(QAction* sender);
    void help_aboutClick();
    void connectDialogCommands();

    // The clipboard watcher.
    platform::ClipboardMessageResult WMDrawClipboard() override;
    platform::ClipboardMessageResult WMChangeCBChain(platform::ClipboardViewer* removed,
                                                     platform::ClipboardViewer* next) override;
    // The address to offer for a copied text, or nothing: every test of a clipboard change but
    // the handing on and the offer itself.
    std::optional<std::string> CopiedTextToOffer(const QString& copied, bool hasText);
    // Where the window system tells the program of no other program's copies (Wayland without
    // XWayland), says so once; the settings remember that it was said.
    void TellWhereCopiesAreNotSeen();
    // The addresses of the collection as the watcher asks about them.
    const TAddressIndex& AddressIndex() const { return m_addressIndex; }
    // The first link filed, other than `except`, that is the same link as `address`.
    std::optional<TLinkPlace> FiledSameLink(const std::string& address, TLinkPlace except = {});
    // The next viewer in the clipboard viewer chain.
    platform::ClipboardViewer* NextViewer = nullptr;
    // The longest copied text looked at; a link is never longer.
    static constexpr int kLongestCopiedLink = 8192;
    // How long the watcher waits for another program to hand over its copied text.
    static constexpr std::chrono::milliseconds kClipboardTimeout{2000};

    // Where the tray tip stands; at most 63 bytes.
    const std::string& TrayTip() const { return m_trayTip; }
    QSystemTrayIcon* TrayIcon() const { return m_trayIcon; }
    // Whether minimising hides the window in the tray: only where a tray shows the icon.
    bool CanHideInTray() const;

    // The category icons: their file names and images.
    TIconSet* Icons;
    // Between the category tree and the link list.
    QSplitter* Splitter = nullptr;
    std::vector<std::string> LanguageList;
    std::vector<QAction*> LanguageMenuItems;
    // The file masks of the clipboard watcher, filled by the settings.
    std::vector<std::string> FileMasks;
    QMenu* PopupTray;

    // The state the open and save dialogs are shown with, set by PrepareFileDialog.
    struct TFileDialogState
    {
        std::string title;
        std::string initialFolder;
        std::string filter;
        std::string fileName;
    };
    TFileDialogState OpenDialog;
    TFileDialogState SaveDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectHandlers();
    void layOutClientArea();
    void applyQtTranslation(const std::string& locale);
    void connectExchangeCommands();
    void connectDropHandlers();
    // Adds a bookmark file's tree under a new top-level category named `caption` with the
    // imported icon, and tells what came in (TForm1Exchange.cpp).
    void importAsCategory(const std::string& caption,
                          const std::function<exchange::ImportSummary(TTovTreeNodes&, TTovTreeNode*)>& read);
    // A file dropped on the window: a collection opens, a bookmark file is imported.
    void openDroppedFile(const std::string& path);
    void importDroppedBookmarks(const std::string& path);
    void dropLinksOn(TTovTreeNode* category, const QMimeData& data);
    TDropCatcher* m_dropCatcher = nullptr;
    FileDialogOptions exchangeDialog(FileDialogMode mode) const;
    // After an import under `category` of `imported` links: asks whether to leave out those the
    // collection held already, and does; how many it left out.
    int leaveOutLinksFiledElsewhere(TTovTreeNode* category, long long imported);
    void createTray();
    void chooseStartLanguage();
    void watchForTray();
    std::optional<std::string> executeFileDialog(TFileDialogMode mode);
    // Saves the collection to this name, with its backup; raises when the file is not written.
    void saveCollection(const std::string& fileName);
    // Save and Save as; false when the user stopped them in a dialog or a question.
    bool saveDocument();
    bool saveDocumentAs(const std::string& proposed, bool relative);
    static void refuseOtherThanFile(const std::string& path);
    void joinClipboardChain();
    // Whether a clipboard change is looked at at all; the clipboard is read only then.
    bool watchingClipboard() const;
    struct CopiedText
    {
        QString text;
        bool hasText = false;
    };
    // The clipboard's text; none when it is too long to be a link (then it is not fetched).
    std::optional<CopiedText> readCopiedText() const;
    void leaveClipboardChain();

    // Writes the recovery copy and the version of the file it was made from; raises on failure.
    void writeRecoveryCopy(const std::string& target);
    void connectDiskWatch();
    void loadCurrentFileSilently();
    // The box shown after reading a file that is no collection.
    static void showInvalidFormat();
    // Loads the version on disk again, keeping the selected category and link; why it cannot
    // be shown when it does not read as a whole collection (nothing is then changed).
    std::optional<std::string> reloadKeepingPlace();
    void noticeDiskBeingWritten();
    // "Save elsewhere" of the question about a file changed on disk.
    void saveElsewhere();
    // Merges the version on disk into the collection, which then counts that version as the one
    // it was loaded from; why it cannot be read, when it cannot. `merged` tells whether the user
    // let the merge go on.
    std::optional<std::string> mergeDiskVersion(bool& merged);
    // Replaces the collection's content by `replace` as one step, keeping the selected category
    // and link where they still are.
    void replaceKeepingPlace(const std::function<void()>& replace);
    // After the document loaded or saved: its base joins the kept versions. A save is recorded
    // in the collection's version log, where it keeps one; after a load the collection grew
    // from the version loaded alone, after a merge (`merged`) from what it grew from before as
    // well.
    void keepMergeBase(bool loaded, bool merged = false);
    // The base for merging `theirs` (a collection file's bytes) into the collection: the newest
    // version both grew from, as the version log tells and the kept versions hold; `otherwise`
    // when the log cannot tell.
    std::optional<std::string> mergeBaseFor(const std::string& theirs, std::optional<std::string> otherwise);
    // The version log of the collection, under this computer's name.
    VersionLog versionLog();
    void offerConflictCopy(const ConflictCopy& copy);
    // Whether the user chose not to merge the copy as it is now, on this run or an earlier one;
    // and choosing so.
    bool copyDeclined(const ConflictCopy& copy) const;
    void declineCopy(const ConflictCopy& copy);
    static std::string declinedKey(const std::string& path, const platform::FileIdentity& identity);
    void showMergeSummary(const MergeResult& result, bool twoWay, const std::string& source);
    // The conflict copies the user chose not to merge on this run, by name and content.
    std::set<std::string> m_declinedCopies;
    MergeBaseHistory m_mergeBases;
    // The collection file whose versions m_mergeBases holds.
    std::string m_mergeBasesOf;
    // The versions the collection as it is grew from (the one loaded or saved last, and those
    // merged into it since), and what the version log told at the last merge.
    std::vector<VersionKey> m_versionHeads;
    VersionAncestry m_versionAncestry;
    std::string m_computer;

    std::string m_diskPath;
    std::optional<platform::FileIdentity> m_diskIdentity;
    std::optional<platform::FileIdentity> m_diskNoticed;
    // The version on disk last found not to read as a whole collection, and whether the user
    // was told of it.
    struct UnreadableDiskVersion
    {
        std::optional<platform::FileIdentity> identity;
        bool told = false;
    };
    std::optional<UnreadableDiskVersion> m_diskUnreadable;
    bool m_checkingDisk = false;
    // A look at outside changes waits for a box open elsewhere to close.
    bool m_outsideCheckQueued = false;
    bool m_sessionEnding = false;
    std::string m_loadedRecovery;

    QSystemTrayIcon* m_trayIcon = nullptr;
    QTranslator* m_qtTranslator = nullptr;
    // The width of the tree's side of the splitter at the first showing.
    int m_splitterPosition = 0;
    bool m_splitterPlaced = false;
    QTimer* m_trayWatch = nullptr;
    std::string m_trayTip;
    std::map<std::string, std::string, std::less<>> m_keptTexts;
    bool m_closeAllowed = false;
    // Whether the file under CurrentFile is the user's to replace: read from there, saved there
    // or chosen in a dialog; not so for a name typed for New, or a file that was missing.
    bool m_nameConfirmed = true;
    // The last load failed or stopped part-way: Save asks for the name again.
    bool m_loadIncomplete = false;
    // Links however spelled: a copied address that is the same link as a filed one is not offered.
    TAddressIndex m_addressIndex{TAddressMatch::SameLink};
    bool m_offering = false;

    // Category and link commands.
public:
    // Enables each command by the selection; runs whenever the program is about to wait.
    void ActionUpdate();
    void a_add_catExecute(QObject* sender);
    void a_add_subcatExecute(QObject* sender);
    void a_del_catExecute(QObject* sender);
    void a_link_delExecute(QObject* sender);
    void LinkMove(QAction* sender);
    void a_link_copy2clipExecute(QObject* sender);
    void a_image_clearExecute(QObject* sender);
    void ListViewDblClick(QObject* sender);
    void help_manualClick(QObject* sender);
    // The manual could not be opened: a box names its file, for the user to open by hand.
    void tellWhereTheManualLies(const std::string& file);
    void TreeViewStartDrag(QObject* sender);
    void TreeViewEndDrag(QObject* sender, QWidget* target, int x, int y);
    // True when the key ran a command.
    bool FormKeyDown(int key, Qt::KeyboardModifiers shift);

    // The category taken up by the drag going on; none between drags.
    TTovTreeNode* DraggedCategory = nullptr;

    // Finding links (TForm1Find.cpp): the find window, and showing a link it found.
    void a_link_findExecute();
    void ShowFoundLink(const TTovTreeNode* category, int link);
    TFindWindow* FindWindow = nullptr;

    // Links filed more than once, however spelled (TForm1Duplicates.cpp): the duplicates
    // window, and deleting links it lists.
    void a_link_duplicatesExecute();
    // Asks as other deletions do, then deletes the links; true when it deleted.
    bool DeleteDuplicateLinks(const std::vector<TLinkPlace>& links);
    TDuplicatesWindow* DuplicatesWindow = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectEditCommands();
    void connectFindCommand();
    void connectDuplicatesCommand();
    bool hasKeyFocusItself() const;

    // Undo and Redo of the document's steps (TForm1Undo.cpp).
public:
    void a_undoExecute();
    void a_redoExecute();
    QAction* a_undo = nullptr;
    QAction* a_redo = nullptr;

private:
    void connectUndoCommands();
    void applyUndoTexts(const LanguageTable& language);
    void updateUndoActions();
    void documentChanged(const DocumentNotice& notice);
    int m_documentListener = 0;

    // Checking links (TForm1LinkCheck.cpp): of the selected category with its sub-categories,
    // or of the whole collection.
public:
    void a_links_checkExecute();
    void a_links_checkallExecute();
    QAction* a_links_check = nullptr;
    QAction* a_links_checkall = nullptr;
    // The limits and timeout of the next check.
    linkcheck::CheckOptions LinkCheckOptions;
    // The windows of the check under way and of the last one done; null while there is none.
    LinkCheckProgress* LinkCheckProgressWindow() const;
    LinkCheckResults* LinkCheckResultsWindow() const;

private:
    void connectLinkCheckCommands();
    void applyLinkCheckTexts(const LanguageTable& language);
    void updateLinkCheckActions();
    void startLinkCheck(TTovTreeNode* category);
    QPointer<LinkCheckProgress> m_linkCheckProgress;
    QPointer<LinkCheckResults> m_linkCheckResults;
};
