#include "exchange/XbelReader.h"

#include "exchange/BookmarkInput.h"
#include "exchange/ExchangeText.h"
#include "platform/Errors.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <vector>

namespace exchange {

namespace {

std::string_view view(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

struct ReaderFree
{
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

struct XmlFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// The parser takes elements nested 256 deep, the root element included.
constexpr int kDeepestXbelLevels = 255;

// The first error the parser met: its line and message.
struct FirstError
{
    bool set = false;
    int line = 0;
    // Nested deeper than the parser takes (it says so in its own terms).
    bool tooDeep = false;
    std::string message;
};

void noteError(void* data, xmlErrorPtr error)
{
    auto& first = *static_cast<FirstError*>(data);
    if (first.set || !error || error->level < XML_ERR_ERROR)
        return;
    first.set = true;
    first.line = error->line;
    first.message = error->message ? error->message : "";
    first.tooDeep = error->code == XML_ERR_INTERNAL_ERROR && first.message.starts_with("Excessive depth");
    while (!first.message.empty() && (first.message.back() == '\n' || first.message.back() == ' '))
        first.message.pop_back();
}

class XbelParser
{
public:
    XbelParser(xmlTextReader* reader, const std::string& name) : m_reader(reader), m_name(name) {}

    BookmarkTree tree;

    void element(std::string_view name, bool empty)
    {
        const Frame parent = m_frames.empty() ? Frame{Kind::Document} : m_frames.back();
        Frame frame{Kind::Other, parent.folder, parent.link};
        switch (parent.kind) {
        case Kind::Document:
            if (name != "xbel")
                throw EReadError(formatMessage("%s is not an XBEL bookmark file", m_name));
            frame = {Kind::Xbel, 0};
            m_sawRoot = true;
            break;
        case Kind::Xbel:
        case Kind::Folder:
            if (name == "folder") {
                frame = {Kind::Folder, tree.addFolder(parent.folder, {})};
            } else if (name == "bookmark") {
                frame = bookmark(parent.folder);
            } else if (name == "separator") {
                ++tree.summary.separators;
            } else if (name == "alias") {
                ++tree.summary.others;
            } else if (name == "title") {
                frame.kind = parent.kind == Kind::Xbel ? Kind::DocumentTitle : Kind::FolderTitle;
            }
            break;
        case Kind::Bookmark:
            if (name == "title")
                frame.kind = Kind::BookmarkTitle;
            else if (name == "desc")
                frame.kind = Kind::BookmarkDesc;
            break;
        default:
            break;
        }
        if (frame.kind >= Kind::DocumentTitle)
            m_text.clear();
        m_frames.push_back(frame);
        if (empty)
            end();
    }

    void text(std::string_view text)
    {
        if (!m_frames.empty() && m_frames.back().kind >= Kind::DocumentTitle)
            m_text += text;
    }

    void end()
    {
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        switch (frame.kind) {
        case Kind::DocumentTitle:
            tree.title = WithCrLf(FromUtf8(m_text));
            break;
        case Kind::FolderTitle:
            tree.folder(frame.folder).caption = WithCrLf(FromUtf8(m_text));
            break;
        case Kind::BookmarkTitle:
            m_title = m_text;
            break;
        case Kind::BookmarkDesc:
            m_desc = m_text;
            m_hasDesc = true;
            break;
        case Kind::Bookmark: {
            std::string description = OnOneLine(m_title);
            if (m_hasDesc)
                description += "\r\n" + m_desc;
            tree.folder(frame.folder).links[frame.link].description = WithCrLf(FromUtf8(description));
            break;
        }
        default:
            break;
        }
    }

    bool complete() const { return m_sawRoot && m_frames.empty(); }

private:
    // Kinds from DocumentTitle on collect their text.
    enum class Kind {
        Document,
        Xbel,
        Folder,
        Bookmark,
        Other,
        DocumentTitle,
        FolderTitle,
        BookmarkTitle,
        BookmarkDesc
    };
    struct Frame
    {
        Kind kind;
        std::size_t folder = 0;
        std::size_t link = 0;
    };

    Frame bookmark(std::size_t folder)
    {
        std::unique_ptr<xmlChar, XmlFree> href(xmlTextReaderGetAttribute(m_reader, BAD_CAST "href"));
        std::string address = FromUtf8(view(href.get()));
        if (address.empty()) {
            ++tree.summary.others;
            return {Kind::Other, folder};
        }
        if (address.size() >= 6 &&
            std::equal(address.begin(), address.begin() + 6, "place:", [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            ++tree.summary.queries;
            return {Kind::Other, folder};
        }
        m_title.clear();
        m_desc.clear();
        m_hasDesc = false;
        return {Kind::Bookmark, folder, tree.addLink(folder, std::move(address))};
    }

    xmlTextReader* m_reader;
    const std::string& m_name;
    std::vector<Frame> m_frames;
    std::string m_text;
    std::string m_title, m_desc;
    bool m_hasDesc = false;
    bool m_sawRoot = false;
};

} // namespace

BookmarkTree ReadXbelBookmarks(std::string_view bytes, const std::string& name)
{
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw EReadError(formatMessage("The bookmark file %s is empty", name));
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw EReadError(formatMessage("The bookmark file %s is too large", name));
    // Still no DTD, no network and no entities: only a declaration that XML would refuse for its
    // blanks no longer refuses the whole file.
    const std::string xml = WithoutDocumentType(bytes);
    if (const auto line = LineOfTooManyAttributes(xml))
        throw EReadError(formatMessage("The bookmark file %s is damaged", name) + " (line " +
                         std::to_string(*line) + ": a tag holds more than " +
                         std::to_string(kMostAttributes) + " attributes)");
    if (const auto fault = FaultOfDocumentType(xml))
        throw EReadError(formatMessage("The bookmark file %s is damaged", name) + " (line " +
                         std::to_string(fault->line) +
                         (fault->kind == DocumentTypeFault::Kind::TooManyDefaults
                              ? ": its document type gives an element more than " +
                                    std::to_string(kMostAttributes) + " default attributes)"
                              : ": its document type uses parameter entities)"));
    xmlInitParser();
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!reader)
        throw std::bad_alloc();
    FirstError error;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), noteError, &error);
    XbelParser parser(reader.get(), name);
    int status;
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
        switch (xmlTextReaderNodeType(reader.get())) {
        case XML_READER_TYPE_ELEMENT:
            parser.element(view(xmlTextReaderConstLocalName(reader.get())),
                           xmlTextReaderIsEmptyElement(reader.get()) == 1);
            break;
        case XML_READER_TYPE_END_ELEMENT:
            parser.end();
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            parser.text(view(xmlTextReaderConstValue(reader.get())));
            break;
        default:
            break;
        }
    }
    if (status != 0 || error.set) {
        if (!error.set)
            throw EReadError(formatMessage("The bookmark file %s is damaged", name));
        if (error.tooDeep)
            throw EReadError(formatMessage("The bookmark file %s is damaged", name) + " (line " +
                             std::to_string(error.line) + ": its folders are nested deeper than " +
                             std::to_string(kDeepestXbelLevels) + " levels)");
        throw EReadError(formatMessage("The bookmark file %s is damaged", name) + " (line " +
                         std::to_string(error.line) + ": " + error.message + ")");
    }
    if (!parser.complete())
        throw EReadError(formatMessage("%s is not an XBEL bookmark file", name));
    return std::move(parser.tree);
}

} // namespace exchange
