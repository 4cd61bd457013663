#pragma once

#include <memory>
#include <string>
#include <vector>

class CollectionDocument;
class TTovTreeNode;

// Where a command's change shows: the category to select after it is done or undone, and the
// link to select in it (-1 for none). No category: the selection stays as it is.
struct DocumentPlace
{
    TTovTreeNode* category = nullptr;
    int link = -1;
};

// One change of the collection, that knows how to undo itself. A command is done once when it
// is run and again at each redo; undo puts the collection back exactly as it was before the
// command, so the commands above it in the history find the nodes and links they name.
class DocumentCommand
{
public:
    virtual ~DocumentCommand() = default;

    virtual void Redo(CollectionDocument& document) = 0;
    virtual void Undo(CollectionDocument& document) = 0;

    // The language key of the command's name as the Edit menu shows it after "Undo" and "Redo".
    virtual std::string TextKey() const = 0;

    // Whether the command, once done, changed anything: one that did not leaves no step.
    virtual bool Changed() const { return true; }

    // Commands of the same nonzero kind may merge: a run of small steps that a person sees as
    // one (a link moved up several times) undoes as one. MergeWith takes the later command's
    // change into this one, which has been done already, and says whether it did.
    virtual int MergeKind() const { return 0; }
    virtual bool MergeWith(const DocumentCommand& /*later*/) { return false; }

    // Where the change shows after Redo and after Undo.
    virtual DocumentPlace PlaceAfterRedo() const { return {}; }
    virtual DocumentPlace PlaceAfterUndo() const { return PlaceAfterRedo(); }
};

// The undo history: the commands done since the last load, and those undone that can be redone.
// A new command drops those undone. The clean index is where the collection matches the file.
class UndoHistory
{
public:
    int Count() const { return static_cast<int>(m_commands.size()); }
    // Commands below the index are done; those from it on are undone.
    int Index() const { return m_index; }
    bool CanUndo() const { return m_index > 0; }
    bool CanRedo() const { return m_index < Count(); }
    const DocumentCommand* UndoCommand() const { return CanUndo() ? m_commands[m_index - 1].get() : nullptr; }
    const DocumentCommand* RedoCommand() const { return CanRedo() ? m_commands[m_index].get() : nullptr; }

    // The index at which the collection is saved; -1 when no step of the history reaches it.
    int CleanIndex() const { return m_cleanIndex; }
    bool IsClean() const { return m_index == m_cleanIndex; }
    void SetClean() { m_cleanIndex = m_index; }
    void SetUnreachableClean() { m_cleanIndex = -1; }

    // Records a command just done; returns false when it merged into the one below instead.
    bool Push(std::unique_ptr<DocumentCommand> command);
    DocumentCommand* StepBack() { return CanUndo() ? m_commands[--m_index].get() : nullptr; }
    DocumentCommand* StepForward() { return CanRedo() ? m_commands[m_index++].get() : nullptr; }
    void Clear();

private:
    std::vector<std::unique_ptr<DocumentCommand>> m_commands;
    int m_index = 0;
    int m_cleanIndex = 0;
};
