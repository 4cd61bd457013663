// The collection file writer: the mirror of the reader, one record per category in tree order.
#include "model/TTovTreeStrings.h"

#include "model/CollectionFormat.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

// Collects the output in large blocks; a stream that stops taking bytes ends the save.
class RecordWriter
{
public:
    explicit RecordWriter(std::ostream& out) : m_out(out) { m_block.reserve(kBlock + 64); }

    void WriteBytes(std::string_view bytes)
    {
        if (m_block.size() + bytes.size() > kBlock) {
            Flush();
            if (bytes.size() > kBlock) {
                put(bytes);
                return;
            }
        }
        m_block.append(bytes);
    }

    void WriteInt(std::int32_t value)
    {
        const auto u = static_cast<std::uint32_t>(value);
        const char bytes[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                               static_cast<char>(u >> 24)};
        WriteBytes(std::string_view(bytes, 4));
    }

    void WriteCount(std::size_t count)
    {
        if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw EWriteError("Cannot write a collection file: a count exceeds the format's limit");
        WriteInt(static_cast<std::int32_t>(count));
    }

    void WriteString(std::string_view text)
    {
        WriteCount(text.size());
        WriteBytes(text);
    }

    void Flush()
    {
        put(m_block);
        m_block.clear();
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;

    void put(std::string_view bytes)
    {
        m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!m_out)
            throw EWriteError("Cannot write a collection file: the stream took no more data");
    }

    std::ostream& m_out;
    std::string m_block;
};

} // namespace

void TTovTreeStrings::SaveTreeToStream(std::ostream& out) const
{
    RecordWriter writer(out);
    writer.WriteBytes(kCollectionMagic);
    for (const TTovTreeNode* node = m_owner.GetFirstNode(); node; node = node->GetNext()) {
        writer.WriteString(node->Text());
        writer.WriteString(node->ImageName());
        const TStringList& addresses = node->LinkAddresses();
        const TStringList& descriptions = node->LinkDescriptions();
        writer.WriteCount(static_cast<std::size_t>(addresses.Count()));
        for (int i = 0; i < addresses.Count(); ++i) {
            writer.WriteString(addresses[i]);
            writer.WriteString(descriptions[i]);
        }
        writer.WriteCount(static_cast<std::size_t>(node->Count()));
    }
    writer.Flush();
}
