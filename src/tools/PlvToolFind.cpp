#include "tools/PlvToolFind.h"

#include "tools/PlvToolCollection.h"

#include "model/CategoryPath.h"
#include "model/LinkSearch.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"
#include "platform/Text.h"

#include <ostream>

namespace {

// Lines gather in a block that is written out whenever it is full.
constexpr std::size_t kBlockBytes = 1 << 16;

class LineWriter
{
public:
    explicit LineWriter(std::ostream& out) : m_out(out) { m_block.reserve(kBlockBytes + 4096); }

    void write(const TTovTreeNode* category, int link)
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
        if (m_block.size() >= kBlockBytes)
            flush();
    }

    void flush()
    {
        m_out.write(m_block.data(), static_cast<std::streamsize>(m_block.size()));
        m_block.clear();
        if (!m_out)
            throw EWriteError("Cannot write the output");
    }

private:
    // Most text is UTF-8 already and goes out as it is, without a copy of its own; a tab or a
    // line end inside a field becomes a blank, so that a line always has three fields.
    void appendUtf8(std::string_view text)
    {
        const std::size_t start = m_block.size();
        platform::AppendText(m_block, text);
        blankSeparators(m_block, start);
    }

    static void blankSeparators(std::string& text, std::size_t from)
    {
        for (std::size_t i = from; i < text.size(); ++i) {
            if (text[i] == '\t' || text[i] == '\r' || text[i] == '\n')
                text[i] = ' ';
        }
    }

    std::ostream& m_out;
    std::string m_block;
    const TTovTreeNode* m_category = nullptr;
    std::string m_path;
};

} // namespace

const char* FindUsage()
{
    return "       plvtool find TEXT FILE   print the links of FILE that TEXT finds\n";
}

int RunFindCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() != 3) {
        err << "usage: plvtool find TEXT FILE\n";
        return 2;
    }
    std::size_t found = 0;
    try {
        TTovTreeNodes nodes;
        LoadCollection(nodes, arguments[2]);
        LineWriter writer(out);
        found = FindLinks(nodes, arguments[1], [&writer](const TTovTreeNode* category, int link) {
            writer.write(category, link);
        });
        writer.flush();
        out.flush();
        if (!out)
            throw EWriteError("Cannot write the output");
    } catch (const EPelvorError& error) {
        err << "plvtool: " << error.what() << '\n';
        return 2;
    }
    return found > 0 ? 0 : 1;
}
