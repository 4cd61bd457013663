#include "main/TForm1.h"

// Import and Export of bookmark files of browsers. The program is built without them where
// the bookmark library is missing (PELVOR_WITH_EXCHANGE unset): the two menu items go then.

#ifdef PELVOR_WITH_EXCHANGE

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "controls/TIconSet.h"
#include "exchange/Bookmarks.h"
#include "exchange/BrowserBookmarks.h"
#include "main/Globals.h"
#include "main/MenuText.h"
#include "model/CollectionDocument.h"
#include "model/DocumentCommands.h"
#include "model/LinkDuplicates.h"
#include "model/TreeUpdateBlock.h"
#include "platform/Errors.h"

#include <QDir>

#include <filesystem>

namespace {

// The icon of a category that holds an imported file, when the icon set has it.
constexpr const char* kImportedIcon = "BOOKMARK.BMP";

} // namespace

FileDialogOptions TForm1::exchangeDialog(FileDialogMode mode) const
{
    FileDialogOptions options;
    options.mode = mode;
    options.title = menuText(mode == FileDialogMode::Open ? file_import : file_export);
    // Browsers leave their bookmark files in the user's folders, never in the program's.
    options.initialFolder = fromQString(QDir::homePath());
    options.filter = KeptText("BookmarkFiles") + "|*.html;*.htm;*.xbel|" +
                     KeptText("AllFiles") + "|*.*";
    return options;
}

int TForm1::leaveOutLinksFiledElsewhere(TTovTreeNode* category, long long imported)
{
    // Links the collection held already, however spelled, are asked about once for all. Links
    // the file itself holds twice stay as the file has them.
    const std::vector<TLinkPlace> held = LinksFiledElsewhere(TreeView->Items(), category);
    if (held.empty())
        return 0;
    std::string question = formatMessage(KeptText("ImportAlreadyFiled"), static_cast<long long>(held.size()));
    question = formatMessage(question, imported);
    if (modalQuestions().messageBox(nullptr, menuText(file_import), question, MessageButtons::YesNo,
                                    MessageIcon::None) != MessageAnswer::Yes)
        return 0;
    TreeUpdateBlock block(TreeView->Items());
    // From the last up, so that no deletion moves a link still to go.
    for (auto place = held.rbegin(); place != held.rend(); ++place)
        place->category->DeleteLink(place->link);
    return static_cast<int>(held.size());
}

void TForm1::file_importClick()
{
    const std::optional<std::string> chosen =
        modalQuestions().fileDialog(exchangeDialog(FileDialogMode::Open));
    if (!chosen)
        return;
    importAsCategory(std::filesystem::path(*chosen).stem().string(),
                     [&](TTovTreeNodes& items, TTovTreeNode* category) {
                         return exchange::ImportAnyBookmarkFile(*chosen, items, category);
                     });
}

void TForm1::importAsCategory(
    const std::string& caption,
    const std::function<exchange::ImportSummary(TTovTreeNodes&, TTovTreeNode*)>& read)
{
    // The file's tree goes under a category of its own, added last, so nothing the collection
    // held changes. A file that cannot be read takes that category away again.
    TTovTreeNodes& items = TreeView->Items();
    TTovTreeNode* category = nullptr;
    exchange::ImportSummary summary;
    {
        TreeUpdateBlock block(items);
        category = items.AddChild(nullptr, caption);
        try {
            summary = read(items, category);
        } catch (...) {
            items.Delete(category);
            throw;
        }
        const int index = Icons->IndexOf(kImportedIcon);
        category->SetImageName(index < 0 ? std::string() : std::string(kImportedIcon));
        category->SetImageIndex(index);
        category->SetSelectedIndex(index);
    }
    const int leftOut = leaveOutLinksFiledElsewhere(category, static_cast<long long>(summary.links));
    TreeView->SetSelected(category);
    TreeViewClick(TreeView);

    std::string text = KeptText("ImportDone");
    text = formatMessage(text, static_cast<long long>(summary.categories));
    text = formatMessage(text, static_cast<long long>(summary.links));
    text = formatMessage(text, static_cast<long long>(summary.separators + summary.feeds + summary.queries +
                                                      summary.others + summary.tags));
    if (leftOut > 0)
        text += "\n" + formatMessage(KeptText("ImportLeftOut"), static_cast<long long>(leftOut));
    if (!summary.unknownEncoding.empty())
        text += "\n" + formatMessage(KeptText("ImportUnknownEncoding"), summary.unknownEncoding);
    if (summary.damagedTexts > 0)
        text += "\n" +
                formatMessage(KeptText("ImportDamagedTexts"), static_cast<long long>(summary.damagedTexts));
    // The tree read in is one step, which Undo takes away whole.
    if (summary.stoppedAtLine == 0) {
        Document().Execute(std::make_unique<InsertCategoryCommand>(category, "StepImport"));
        modalQuestions().messageBox(nullptr, menuText(file_import), text, MessageButtons::Ok,
                                    MessageIcon::None);
        return;
    }
    // A damaged file was read up to the damage: the user keeps what came before it, or nothing.
    std::string stopped =
        formatMessage(KeptText("ImportStopped"), static_cast<long long>(summary.stoppedAtLine));
    stopped = formatMessage(stopped, KeptText(summary.stop == exchange::ImportSummary::Stop::NulByte
                                                  ? "ImportStoppedNul"
                                                  : "ImportStoppedList"));
    const MessageAnswer answer = modalQuestions().messageBox(
        nullptr, menuText(file_import), text + "\n" + stopped, MessageButtons::YesNo, MessageIcon::None);
    if (answer == MessageAnswer::Yes) {
        Document().Execute(std::make_unique<InsertCategoryCommand>(category, "StepImport"));
        return;
    }
    {
        TreeUpdateBlock block(items);
        items.Delete(category);
    }
    TreeViewClick(TreeView);
}

void TForm1::file_exportClick()
{
    FileDialogOptions options = exchangeDialog(FileDialogMode::Save);
    const std::string collection = CurrentFile.empty() ? std::string(UntitledFile) : CurrentFile;
    options.fileName = std::filesystem::path(collection).stem().string() + ".html";
    options.defaultExtension = "html";
    const std::optional<std::string> chosen = modalQuestions().fileDialog(options);
    if (!chosen)
        return;
    // A name the dialog accepted is written as it stands: with an extension of neither format
    // the file gets the format the dialog offers first, the browsers' HTML.
    const auto format = exchange::FormatFromFileName(*chosen).value_or(exchange::BookmarkFormat::Netscape);
    exchange::ExportBookmarks(TreeView->Items(), *chosen, format);
}

void TForm1::connectExchangeCommands()
{
    connect(file_import, &QAction::triggered, this, ReportErrors([this] { file_importClick(); }));
    connect(file_export, &QAction::triggered, this, ReportErrors([this] { file_exportClick(); }));
    connect(file_import_browser, &QAction::triggered, this,
            ReportErrors([this] { file_import_browserClick(); }));
}

#else

void TForm1::connectExchangeCommands()
{
    // The items and the separator that follows them.
    const QList<QAction*> items = pv_file->actions();
    const qsizetype export_ = items.indexOf(file_export);
    if (export_ >= 0 && export_ + 1 < items.size() && items[export_ + 1]->isSeparator())
        pv_file->removeAction(items[export_ + 1]);
    pv_file->removeAction(file_import);
    pv_file->removeAction(file_import_browser);
    pv_file->removeAction(file_export);
}

#endif
