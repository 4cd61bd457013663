#include "model/DocumentCommand.h"

bool UndoHistory::Push(std::unique_ptr<DocumentCommand> command)
{
    // What was undone can no longer be redone; a clean state among it is gone with it.
    if (m_cleanIndex > m_index)
        m_cleanIndex = -1;
    m_commands.resize(static_cast<std::size_t>(m_index));
    DocumentCommand* top = CanUndo() ? m_commands.back().get() : nullptr;
    // A step that the file holds stays apart, so undoing back to it still finds it.
    if (top && m_index != m_cleanIndex && top->MergeKind() != 0 && top->MergeKind() == command->MergeKind() &&
        top->MergeWith(*command))
        return false;
    m_commands.push_back(std::move(command));
    ++m_index;
    return true;
}

void UndoHistory::Clear()
{
    // Later steps may hold nodes that earlier ones name: they go first.
    while (!m_commands.empty())
        m_commands.pop_back();
    m_index = 0;
    m_cleanIndex = 0;
}
