// The collection file writer: the mirror of the reader, one record per category in tree order.
#include "model/CollectionRecordWriter.h"
#include "model/TTovTreeStrings.h"

#include "model/CollectionFormat.h"
#include "model/TTovTreeNodes.h"
#include "platform/Errors.h"

#include <cstdint>
#include <limits>
#include <ostream>

CollectionRecordWriter::CollectionRecordWriter(std::ostream& out) : m_out(out)
{
    WriteBytes(kCollectionMagic);
}

void CollectionRecordWriter::WriteCount(std::size_t count)
{
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EWriteError("Cannot write a collection file: a count exceeds the format's limit");
    if (room() < 4)
        Flush();
    putLength(count);
}

void CollectionRecordWriter::overflow(std::string_view bytes)
{
    Flush();
    if (bytes.size() > kBlock)
        put(bytes);
    else
        putBytes(bytes);
}

void CollectionRecordWriter::Flush()
{
    put(std::string_view(m_block.get(), m_used));
    m_used = 0;
}

void CollectionRecordWriter::put(std::string_view bytes)
{
    m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!m_out)
        throw EWriteError("Cannot write a collection file: the stream took no more data");
}

void TTovTreeStrings::SaveTreeToStream(std::ostream& out) const
{
    CollectionRecordWriter writer(out);
    for (const TTovTreeNode* node = m_owner.GetFirstNode(); node; node = node->GetNext()) {
        const TStringList& addresses = node->LinkAddresses();
        const TStringList& descriptions = node->LinkDescriptions();
        writer.WriteCategory(node->Text(), node->ImageName(), static_cast<std::size_t>(addresses.Count()));
        for (int i = 0; i < addresses.Count(); ++i)
            writer.WriteLink(addresses[i], descriptions[i]);
        writer.WriteChildCount(static_cast<std::size_t>(node->Count()));
    }
    writer.Flush();
}
