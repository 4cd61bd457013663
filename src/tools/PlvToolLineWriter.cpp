#include "tools/PlvToolLineWriter.h"

#include "model/CategoryPath.h"
#include "model/LinkSearch.h"
#include "model/TTovTreeNode.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <ostream>

namespace {

constexpr std::size_t kBlockBytes = 1 << 16;

} // namespace

LineWriter::LineWriter(std::ostream& out) : m_out(out)
{
    m_block.reserve(kBlockBytes + 4096);
}

void LineWriter::write(const TTovTreeNode* category, int link)
{
    // Links of one category follow each other, so its path is made once for all of them.
    if (category != m_category) {
        m_category = category;
        m_path = EscapedCategoryPath(category);
        blankSeparators(m_path, 0);
    }
    const TStringList& descriptions = category->LinkDescriptions();
    m_block += m_path;
    m_block += '\t';
    appendUtf8(category->LinkAddresses()[link]);
    m_block += '\t';
    if (link < descriptions.Count())
        appendUtf8(FirstLine(descriptions[link]));
    m_block += '\n';
    flushWhenFull();
}

void LineWriter::writeBlankLine()
{
    m_block += '\n';
    flushWhenFull();
}

void LineWriter::flushWhenFull()
{
    if (m_block.size() >= kBlockBytes)
        flush();
}

void LineWriter::flush()
{
    m_out.write(m_block.data(), static_cast<std::streamsize>(m_block.size()));
    m_block.clear();
    if (!m_out)
        throw EWriteError("Cannot write the output");
}

// Most text is UTF-8 already and goes out as it is, without a copy of its own; a tab or a line
// end inside a field becomes a blank, so that a line always has three fields.
void LineWriter::appendUtf8(std::string_view text)
{
    const std::size_t start = m_block.size();
    platform::AppendText(m_block, text);
    blankSeparators(m_block, start);
}

void LineWriter::blankSeparators(std::string& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\t' || text[i] == '\r' || text[i] == '\n')
            text[i] = ' ';
    }
}
