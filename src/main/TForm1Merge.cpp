#include "main/TForm1.h"

#include "controls/ModalQuestions.h"
#include "controls/TIconSet.h"
#include "main/Globals.h"
#include "model/CategoryPath.h"
#include "model/CollectionDocument.h"
#include "model/CollectionFile.h"
#include "model/ConflictCopies.h"
#include "model/DocumentMerge.h"
#include "model/MergeBaseStore.h"
#include "model/TTovTreeNodes.h"
#include "model/TreeUpdateBlock.h"
#include "model/VersionLog.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <filesystem>
#include <map>

// Merging another version of the collection (the file as another computer wrote it, a sync
// service's conflict copy) into the open one, and the versions kept as the bases of merges.

namespace {

const char* conflictTextKey(MergeConflictKind kind)
{
    switch (kind) {
    case MergeConflictKind::DeletedAndEdited:
        return "MergeDeletedAndEdited";
    case MergeConflictKind::BothDescriptions:
        return "MergeBothDescriptions";
    case MergeConflictKind::CategoryDeletedAndChanged:
        return "MergeCategoryDeletedAndChanged";
    case MergeConflictKind::AddedIntoDeleted:
        return "MergeAddedIntoDeleted";
    case MergeConflictKind::MovedBoth:
        return "MergeMovedBoth";
    case MergeConflictKind::RenamedBoth:
        return "MergeRenamedBoth";
    case MergeConflictKind::IconBoth:
        return "MergeIconBoth";
    }
    return "MergeDeletedAndEdited";
}

std::string fileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

VersionLog TForm1::versionLog()
{
    if (m_computer.empty())
        m_computer = ThisComputer();
    return VersionLog(Document().BasePath(), m_computer);
}

void TForm1::keepMergeBase(bool loaded, bool merged)
{
    const CollectionDocument& document = Document();
    // Kept bases are a help to merges, never a condition: a store that cannot be read or
    // written leaves the merges of this run two-way at worst.
    const MergeBaseStore store;
    if (document.BasePath() != m_mergeBasesOf) {
        // Another collection: the versions it had when last open, on this run or an earlier one.
        m_mergeBases.Clear();
        m_mergeBasesOf = document.BasePath();
        m_declinedCopies.clear();
        m_versionHeads.clear();
        store.Load(m_mergeBasesOf, m_mergeBases);
    }
    if (document.BaseBytes().empty())
        return;
    m_mergeBases.Add(document.BaseBytes(), loaded);
    store.Save(m_mergeBasesOf, m_mergeBases);
    const VersionKey version{VersionHash(document.BaseBytes()), 0};
    if (loaded) {
        if (!merged)
            m_versionHeads = {version};
        return;
    }
    // A save: the version it wrote grew from those the collection grew from. The log is a help
    // to later merges, as the kept bases are: one that cannot be written stops nothing.
    const VersionLog log = versionLog();
    if (!log.Records()) {
        m_versionHeads = {version};
        return;
    }
    m_versionAncestry = log.Read();
    // Saved again as it was loaded or saved: no new version, where the log knows that one.
    std::vector<VersionKey> parents;
    for (const VersionKey& head : m_versionHeads)
        if (head.hash != version.hash)
            parents.push_back(head);
        else if (m_versionHeads.size() == 1 && m_versionAncestry.Knows(head)) {
            m_versionHeads = {m_versionAncestry.Of(head.hash)};
            return;
        }
    const VersionKey saved = m_versionAncestry.Saved(version.hash, parents);
    if (log.Append(saved, parents)) {
        m_versionAncestry.Add(saved, parents);
        log.KeepBytes(document.BaseBytes());
    }
    m_versionHeads = {saved};
}

std::optional<std::string> TForm1::mergeBaseFor(const std::string& theirs,
                                                std::optional<std::string> otherwise)
{
    const VersionLog log = versionLog();
    m_versionAncestry = log.Read();
    const VersionKey key{VersionHash(theirs), 0};
    if (!m_versionAncestry.Knows(key))
        return otherwise;
    // The versions kept here, the one merged in, and the saves other computers keep beside
    // the collection.
    std::map<std::uint64_t, std::optional<std::string>> kept;
    const auto bytesOf = [&](std::uint64_t hash) -> const std::string* {
        if (const std::string* held = m_mergeBases.Find(hash))
            return held;
        if (hash == key.hash)
            return &theirs;
        auto found = kept.find(hash);
        if (found == kept.end())
            found = kept.emplace(hash, log.Bytes(hash)).first;
        return found->second ? &*found->second : nullptr;
    };
    std::optional<std::string> base = AncestralBase(m_versionAncestry, m_versionHeads, {key}, bytesOf);
    return base ? std::move(base) : std::move(otherwise);
}

bool TForm1::copyDeclined(const ConflictCopy& copy) const
{
    const std::optional<platform::FileIdentity> identity = platform::IdentifyFile(copy.path);
    if (!identity)
        return true;
    return m_declinedCopies.contains(declinedKey(copy.path, *identity)) ||
           MergeBaseStore().IsDeclined(m_diskPath, copy.name, *identity);
}

void TForm1::declineCopy(const ConflictCopy& copy)
{
    // A question closed by the program's end (a signal, the session's end) is no answer: the
    // copy is offered again at the next start.
    if (m_closeAllowed || m_sessionEnding)
        return;
    const std::optional<platform::FileIdentity> identity = platform::IdentifyFile(copy.path);
    if (!identity)
        return;
    // Kept for this run in any case, and for later ones where the store takes it.
    m_declinedCopies.insert(declinedKey(copy.path, *identity));
    MergeBaseStore().Decline(m_diskPath, copy.name, *identity);
}

std::string TForm1::declinedKey(const std::string& path, const platform::FileIdentity& identity)
{
    // The same name with other bytes is another copy.
    return path + '\n' + std::to_string(identity.size) + ':' + std::to_string(identity.hash);
}

bool TForm1::MergeVersion(const std::string& theirs, const std::optional<std::string>& base,
                          const std::string& source)
{
    PreparedMerge merge = PrepareMerge(Document().Nodes(), base.value_or(std::string()), theirs, source);
    const std::string name = fileNameOf(source);
    if (DeletesTooMuch(merge.result.counts)) {
        std::string text = formatMessage(KeptText("MergeTooManyDeleted"), name);
        text = formatMessage(text, static_cast<long long>(merge.result.counts.baseLinksDeleted));
        text = formatMessage(text, static_cast<long long>(merge.result.counts.baseLinks));
        if (modalQuestions().messageBox(this, KeptText("Merge"), text, MessageButtons::YesNo,
                                        MessageIcon::None) != MessageAnswer::Yes)
            return false;
    }
    const MergeResult result = merge.result;
    const bool twoWay = merge.twoWay;
    replaceKeepingPlace([&] { ApplyMerge(Document(), std::move(merge), source); });
    // The collection grew from the version merged in as well.
    std::vector<VersionKey> grown = m_versionHeads;
    grown.push_back(m_versionAncestry.Of(VersionHash(theirs)));
    m_versionHeads = m_versionAncestry.Heads(grown);
    showMergeSummary(result, twoWay, name);
    return true;
}

std::optional<std::string> TForm1::mergeDiskVersion(bool& merged)
{
    merged = false;
    std::string theirs;
    try {
        theirs = ReadCollectionBytes(m_diskPath);
    } catch (const std::exception& failure) {
        return std::string(failure.what());
    }
    // The version this collection was last loaded from or saved as is what both sides grew from.
    std::optional<std::string> base;
    if (!Document().BaseBytes().empty() && Document().BasePath() == m_diskPath)
        base = Document().BaseBytes();
    // Unless the version log knows better: the file may have been written by a computer that
    // never saw the version loaded here.
    base = mergeBaseFor(theirs, std::move(base));
    try {
        merged = MergeVersion(theirs, base, m_diskPath);
    } catch (const EReadError&) {
        return platform::JoinText({KeptText("CollectionBeingWritten"), "\r\n", m_diskPath});
    }
    if (merged) {
        // The collection now holds what the file holds, and more: the file is its base.
        Document().RememberBase(m_diskPath, std::move(theirs));
        keepMergeBase(true, true);
        RememberDiskState(m_diskPath);
    }
    return std::nullopt;
}

void TForm1::replaceKeepingPlace(const std::function<void()>& replace)
{
    const std::string category = CategoryPath(TreeView->Selected());
    const int link = ListView->SelectedLink();
    {
        TreeUpdateBlock block(TreeView->Items());
        replace();
        for (TTovTreeNode* node = TreeView->Items().GetFirstNode(); node; node = node->GetNext()) {
            const int index = Icons->IndexOf(node->ImageName());
            node->SetImageIndex(index);
            node->SetSelectedIndex(index);
        }
        Edit->clear();
    }
    TTovTreeNode* found = nullptr;
    for (TTovTreeNode* node = TreeView->Items().GetFirstNode(); node && !category.empty();
         node = node->GetNext())
        if (CategoryPath(node) == category) {
            found = node;
            break;
        }
    if (!found)
        found = TreeView->Items().GetFirstNode();
    TreeView->SetSelected(found);
    TreeViewClick(TreeView);
    if (found && CategoryPath(found) == category && link >= 0)
        ListView->SetItemIndex(ListView->RowOfLink(link));
}

void TForm1::showMergeSummary(const MergeResult& result, bool twoWay, const std::string& source)
{
    std::string text = formatMessage(KeptText("MergeDone"), source);
    for (const int count : {result.counts.added, result.counts.deleted, result.counts.moved,
                            result.counts.changed, static_cast<int>(result.conflicts.size())})
        text = formatMessage(text, static_cast<long long>(count));
    if (twoWay)
        text = platform::JoinText({text, "\r\n", KeptText("MergeTwoWay")});
    ReportTable table;
    if (!result.conflicts.empty()) {
        text = platform::JoinText({text, "\r\n\r\n", KeptText("MergeConflictsListed")});
        table.columns = {KeptText("Category"), KeptText("MergeItem"), KeptText("MergeWhat")};
        table.rows.reserve(result.conflicts.size());
        for (const MergeConflict& conflict : result.conflicts) {
            // A category's own conflict names the category: the last caption of its path.
            const std::string item =
                !conflict.address.empty() || conflict.path.empty() ? conflict.address : conflict.path.back();
            table.rows.push_back(
                {MergeConflictPath(conflict), item, KeptText(conflictTextKey(conflict.kind))});
        }
    }
    modalQuestions().reportBox(KeptText("Merge"), text, table);
}
