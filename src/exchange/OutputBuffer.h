#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace exchange {

// Collects a file's text and hands it to the stream in large blocks.
class OutputBuffer
{
public:
    explicit OutputBuffer(std::ostream& out) : m_out(out) {}

    std::string& text() { return m_text; }
    void flushWhenFull()
    {
        if (m_text.size() >= kBlock)
            flush();
    }
    // Writes the rest; raises EWriteError "Cannot write the bookmark file" when the stream failed.
    void finish();

private:
    static constexpr std::size_t kBlock = 1 << 16;
    void flush();

    std::ostream& m_out;
    std::string m_text;
};

// Four spaces a level, as browsers indent, up to a depth beyond which lines indent no further:
// a deeply nested collection would otherwise grow with the square of its depth.
inline std::size_t Indent(std::size_t level)
{
    return 4 * (level < 16 ? level : 16);
}

} // namespace exchange
