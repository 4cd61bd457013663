#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class TTovTreeNode;

// Writes links one a line, as the category path, the address and the first line of the
// description, separated by tabs, in UTF-8. Lines gather in a block that is written out
// whenever it is full; flush writes the rest. A failed write raises EWriteError.
class LineWriter
{
public:
    explicit LineWriter(std::ostream& out);

    void write(const TTovTreeNode* category, int link);
    void writeBlankLine();
    void flush();

private:
    void appendUtf8(std::string_view text);
    void flushWhenFull();
    static void blankSeparators(std::string& text, std::size_t from);

    std::ostream& m_out;
    std::string m_block;
    const TTovTreeNode* m_category = nullptr;
    std::string m_path;
};
