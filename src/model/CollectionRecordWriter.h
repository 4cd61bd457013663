#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string_view>

// Writes a collection file record by record, for whoever holds the categories in another form
// than a tree of nodes (the merge writes its result this way). The records come in tree order:
// each category's WriteCategory, then its links' WriteLink, then its WriteChildCount, then its
// children's records. The output is collected in large blocks; a stream that stops taking bytes,
// or a count beyond the format's limit, raises EWriteError.
class CollectionRecordWriter
{
public:
    // Writes the magic.
    explicit CollectionRecordWriter(std::ostream& out);
    CollectionRecordWriter(const CollectionRecordWriter&) = delete;
    CollectionRecordWriter& operator=(const CollectionRecordWriter&) = delete;

    void WriteCategory(std::string_view caption, std::string_view imageName, std::size_t links)
    {
        WriteString(caption);
        WriteString(imageName);
        WriteCount(links);
    }
    void WriteLink(std::string_view address, std::string_view description)
    {
        // A link that fits in the block at hand, as nearly every one does, goes in at once: its
        // lengths are then surely within the format's limit.
        const std::size_t size = 8 + address.size() + description.size();
        if (size > room()) {
            WriteString(address);
            WriteString(description);
            return;
        }
        putLength(address.size());
        putBytes(address);
        putLength(description.size());
        putBytes(description);
    }
    void WriteChildCount(std::size_t children) { WriteCount(children); }
    // Hands the bytes collected so far to the stream; due once the last record is written.
    void Flush();

private:
    static constexpr std::size_t kBlock = 1 << 16;

    std::size_t room() const { return kBlock - m_used; }
    void putLength(std::size_t length)
    {
        const auto u = static_cast<std::uint32_t>(length);
        char* at = m_block.get() + m_used;
        at[0] = static_cast<char>(u);
        at[1] = static_cast<char>(u >> 8);
        at[2] = static_cast<char>(u >> 16);
        at[3] = static_cast<char>(u >> 24);
        m_used += 4;
    }
    void putBytes(std::string_view bytes)
    {
        if (!bytes.empty())
            std::memcpy(m_block.get() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
    }
    void WriteString(std::string_view text)
    {
        WriteCount(text.size());
        WriteBytes(text);
    }
    void WriteCount(std::size_t count);
    void WriteBytes(std::string_view bytes)
    {
        if (bytes.size() > room())
            overflow(bytes);
        else
            putBytes(bytes);
    }
    void overflow(std::string_view bytes);
    void put(std::string_view bytes);

    std::ostream& m_out;
    std::unique_ptr<char[]> m_block = std::make_unique<char[]>(kBlock);
    std::size_t m_used = 0;
};
