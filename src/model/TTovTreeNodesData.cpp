// Copying a collection, and the stored "Data" property of window descriptions.
#include "model/TTovTreeNodes.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

namespace {

constexpr int kRecordFixedSize = 25; // six 32-bit fields and the caption's length byte
constexpr int kMaxCaption = 255;

void putInt(std::string& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((u >> shift) & 0xFF);
}

std::int32_t getInt(const std::string& in, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(u);
}

} // namespace

void TTovTreeNodes::Assign(const TTovTreeNodes& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // Pairs of (source node, its copy) along the path from the top to the current node.
        std::vector<std::pair<const TTovTreeNode*, TTovTreeNode*>> path;
        for (const TTovTreeNode* from = source.GetFirstNode(); from; from = from->GetNext()) {
            while (!path.empty() && path.back().first != from->Parent())
                path.pop_back();
            TTovTreeNode* copy = AddChildObject(path.empty() ? nullptr : path.back().second, from->Text(),
                                                from->Data());
            copy->SetImageIndex(from->ImageIndex());
            copy->SetSelectedIndex(from->SelectedIndex());
            copy->SetStateIndex(from->StateIndex());
            copy->SetOverlayIndex(from->OverlayIndex());
            path.emplace_back(from, copy);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TTovTreeNodes::WriteData(std::ostream& out) const
{
    std::string bytes;
    putInt(bytes, RootCount());
    for (const TTovTreeNode* node = GetFirstNode(); node; node = node->GetNext()) {
        const auto length = static_cast<int>(std::min<std::size_t>(node->Text().size(), kMaxCaption));
        putInt(bytes, kRecordFixedSize + length);
        putInt(bytes, node->ImageIndex());
        putInt(bytes, node->SelectedIndex());
        putInt(bytes, node->StateIndex());
        putInt(bytes, node->OverlayIndex());
        putInt(bytes, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(node->Data())));
        putInt(bytes, node->Count());
        bytes += static_cast<char>(length);
        bytes.append(node->Text(), 0, static_cast<std::size_t>(length));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw EWriteError("Stream write error");
}

void TTovTreeNodes::ReadData(std::istream& in)
{
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    const auto fail = [] { throw EReadError("Invalid stream format"); };
    const auto readInt = [&] {
        if (bytes.size() - at < 4)
            fail();
        const std::int32_t value = getInt(bytes, at);
        at += 4;
        return value;
    };
    // Every record takes at least this many bytes, which bounds each count by what is left.
    const auto checkCount = [&](std::int32_t count) {
        if (count < 0 || static_cast<std::size_t>(count) > (bytes.size() - at) / (4 + kRecordFixedSize))
            fail();
    };

    BeginUpdate();
    try {
        Clear();
        const std::int32_t roots = readInt();
        checkCount(roots);
        // Children still to read under each open parent; the top level is the first entry.
        std::vector<std::pair<TTovTreeNode*, std::int32_t>> open{{nullptr, roots}};
        while (!open.empty()) {
            if (open.back().second == 0) {
                open.pop_back();
                continue;
            }
            --open.back().second;
            const std::int32_t size = readInt();
            if (size < kRecordFixedSize || size > kRecordFixedSize + kMaxCaption ||
                bytes.size() - at < static_cast<std::size_t>(size))
                fail();
            const std::size_t record = at;
            at += static_cast<std::size_t>(size);
            const auto length = static_cast<unsigned char>(bytes[record + 24]);
            if (length != size - kRecordFixedSize)
                fail();
            auto* data = reinterpret_cast<void*>(static_cast<std::intptr_t>(getInt(bytes, record + 16)));
            TTovTreeNode* node = AddChildObject(open.back().first, bytes.substr(record + 25, length), data);
            node->SetImageIndex(getInt(bytes, record));
            node->SetSelectedIndex(getInt(bytes, record + 4));
            node->SetStateIndex(getInt(bytes, record + 8));
            node->SetOverlayIndex(getInt(bytes, record + 12));
            const std::int32_t children = getInt(bytes, record + 20);
            checkCount(children);
            if (children > 0)
                open.emplace_back(node, children);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}
