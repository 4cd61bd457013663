#include "exchange/Bookmarks.h"

#include "exchange/BookmarkTree.h"
#include "exchange/NetscapeReader.h"
#include "exchange/NetscapeWriter.h"
#include "exchange/XbelReader.h"
#include "exchange/XbelWriter.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace exchange {

namespace {

BookmarkFormat formatFor(const std::string& fileName, std::optional<BookmarkFormat> format)
{
    if (!format)
        format = FormatFromFileName(fileName);
    if (!format)
        throw EFileError(
            formatMessage("%s is neither an HTML nor an XBEL bookmark file (.html, .htm, .xbel)", fileName));
    return *format;
}

} // namespace

std::optional<BookmarkFormat> FormatFromFileName(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.find_first_of("/\\", dot) != std::string_view::npos)
        return std::nullopt;
    const std::string_view extension = fileName.substr(dot + 1);
    if (platform::AnsiSameText(extension, "html") || platform::AnsiSameText(extension, "htm"))
        return BookmarkFormat::Netscape;
    if (platform::AnsiSameText(extension, "xbel"))
        return BookmarkFormat::Xbel;
    return std::nullopt;
}

std::optional<BookmarkFormat> FormatFromName(std::string_view name)
{
    if (name == "html")
        return BookmarkFormat::Netscape;
    if (name == "xbel")
        return BookmarkFormat::Xbel;
    return std::nullopt;
}

ImportSummary ImportBookmarks(const std::string& fileName, TTovTreeNodes& nodes, TTovTreeNode* parent,
                              std::optional<BookmarkFormat> format)
{
    const BookmarkFormat chosen = formatFor(fileName, format);
    std::error_code error;
    std::ifstream in;
    if (!std::filesystem::is_directory(fileName, error))
        in.open(fileName, std::ios::binary);
    if (!in.is_open())
        throw EFOpenError(formatMessage("Cannot open file %s", fileName) + ": " +
                          platform::WhyNotReadable(fileName));
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
    }
    if (!in || in.gcount() != std::max<std::streamoff>(size, 0))
        throw EReadError(formatMessage("Cannot read file %s", fileName));
    return ImportBookmarksFromMemory(bytes, chosen, nodes, parent, fileName);
}

ImportSummary ImportBookmarksFromMemory(std::string_view bytes, BookmarkFormat format, TTovTreeNodes& nodes,
                                        TTovTreeNode* parent, const std::string& name)
{
    const BookmarkTree tree = format == BookmarkFormat::Netscape ? ReadNetscapeBookmarks(bytes, name)
                                                                 : ReadXbelBookmarks(bytes, name);
    ImportSummary summary = tree.summary;
    // With bookmarks outside every folder and no parent, one more category holds them.
    summary.categories = tree.addTo(nodes, parent);
    return summary;
}

void ExportBookmarks(const TTovTreeNodes& nodes, const std::string& fileName,
                     std::optional<BookmarkFormat> format)
{
    const BookmarkFormat chosen = formatFor(fileName, format);
    platform::SaveFile file(fileName);
    try {
        ExportBookmarks(nodes, file.Stream(), chosen);
    } catch (const EWriteError&) {
        // The stream stopped at the system's refusal: a full disk, a file grown past its limit.
        throw EWriteError(formatMessage("Cannot write file %s", fileName) + ": " +
                          platform::LastSystemError());
    }
    file.Commit();
}

void ExportBookmarks(const TTovTreeNodes& nodes, std::ostream& out, BookmarkFormat format)
{
    if (format == BookmarkFormat::Netscape)
        WriteNetscapeBookmarks(nodes, out);
    else
        WriteXbelBookmarks(nodes, out);
}

} // namespace exchange
