#include "model/LinkSearch.h"

#include "model/TTovTreeNodes.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

void appendFolded(std::string& out, std::string_view text)
{
    // Plain ASCII, by far the most common in addresses, is lowered on the way, eight bytes at a
    // time where it can be. The rest from the first other byte on goes to the platform: an
    // ASCII beginning reads the same in every code page, so it is lowered the same either way.
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    std::size_t i = 0;
    for (std::uint64_t eight; i + 8 <= text.size(); i += 8, to += 8) {
        std::memcpy(&eight, text.data() + i, 8);
        if (eight & platform::kHighBits)
            break;
        eight = platform::LowerAscii8(eight);
        std::memcpy(to, &eight, 8);
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            out.resize(start + i);
            platform::AppendLowerUtf8(out, text.substr(i));
            return;
        }
        *to++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
}

// The candidates for a word are the places where its first and last bytes both stand; a
// vector unit tests sixteen or thirty-two places at once, and only candidates are compared.
std::size_t findWordPlain(const char* data, std::size_t last, std::string_view word, std::size_t i)
{
    const std::size_t m = word.size();
    for (; i <= last; ++i)
        if (data[i] == word[0] && data[i + m - 1] == word[m - 1] &&
            std::memcmp(data + i + 1, word.data() + 1, m - 2) == 0)
            return i;
    return std::string_view::npos;
}

#if defined(__SSE2__)
std::size_t findWordSse2(const char* data, std::size_t last, std::string_view word, std::size_t i)
{
    const std::size_t m = word.size();
    const __m128i first = _mm_set1_epi8(word[0]);
    const __m128i final = _mm_set1_epi8(word[m - 1]);
    for (; i + 15 <= last; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        for (; mask; mask &= mask - 1) {
            const auto at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(data + at + 1, word.data() + 1, m - 2) == 0)
                return at;
        }
    }
    return findWordPlain(data, last, word, i);
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define PELVOR_FIND_AVX2 1
__attribute__((target("avx2"))) std::size_t findWordAvx2(const char* data, std::size_t last,
                                                         std::string_view word, std::size_t i)
{
    const std::size_t m = word.size();
    const __m256i first = _mm256_set1_epi8(word[0]);
    const __m256i final = _mm256_set1_epi8(word[m - 1]);
    for (; i + 31 <= last; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + m - 1));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, final))));
        for (; mask; mask &= mask - 1) {
            const auto at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(data + at + 1, word.data() + 1, m - 2) == 0)
                return at;
        }
    }
    return findWordSse2(data, last, word, i);
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Where `word` next occurs in `text` from `from` on, or npos.
std::size_t findWord(std::string_view text, std::string_view word, std::size_t from)
{
    const std::size_t m = word.size();
    if (m == 0 || text.size() < m || from > text.size() - m)
        return std::string_view::npos;
    if (m == 1) {
        const void* hit = std::memchr(text.data() + from, word[0], text.size() - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                   : std::string_view::npos;
    }
    const std::size_t last = text.size() - m; // the last place the word can start
#if defined(PELVOR_FIND_AVX2)
    if (hasAvx2)
        return findWordAvx2(text.data(), last, word, from);
#endif
#if defined(__SSE2__)
    return findWordSse2(text.data(), last, word, from);
#else
    return findWordPlain(text.data(), last, word, from);
#endif
}

void foldCategory(const TTovTreeNode& node, TLinkSearch::Folded& folded)
{
    const TStringList& addresses = node.LinkAddresses();
    const TStringList& descriptions = node.LinkDescriptions();
    folded.addresses = addresses.Version();
    folded.descriptions = descriptions.Version();
    folded.text.clear();
    folded.ends.clear();
    folded.ends.reserve(static_cast<std::size_t>(addresses.Count()));
    std::size_t bytes = 0;
    for (const std::string_view address : addresses)
        bytes += address.size() + 2;
    for (const std::string_view description : descriptions)
        bytes += description.size();
    folded.text.reserve(bytes);
    for (int i = 0; i < addresses.Count(); ++i) {
        appendFolded(folded.text, addresses[i]);
        folded.text += '\0';
        if (i < descriptions.Count())
            appendFolded(folded.text, descriptions[i]);
        folded.text += '\0';
        folded.ends.push_back(folded.text.size());
    }
}

// The links of one folded category that hold every word: the first word is looked for
// through the whole text, the others only within the links where it stands.
template <typename Found>
void matchCategory(const TLinkSearch::Folded& folded, const std::vector<std::string>& words, Found found)
{
    const std::string_view text = folded.text;
    const std::vector<std::size_t>& ends = folded.ends;
    std::size_t link = 0;
    for (std::size_t at = findWord(text, words[0], 0); at != std::string_view::npos;) {
        while (ends[link] <= at)
            ++link;
        const std::size_t begin = link == 0 ? 0 : ends[link - 1];
        const std::string_view record = text.substr(begin, ends[link] - begin);
        if (std::all_of(words.begin() + 1, words.end(), [&record](const std::string& word) {
                return findWord(record, word, 0) != std::string_view::npos;
            }))
            found(static_cast<int>(link));
        at = findWord(text, words[0], ends[link]);
    }
}

// The order in which the words are looked for: the rarest first, since every place where the
// first word stands costs a look for the others. How often each word occurs is counted in
// every so many categories, so the order follows what the collection holds; until a count
// tells them apart, the longer word goes first.
class WordOrder
{
public:
    explicit WordOrder(std::vector<std::string> words) : m_words(std::move(words)), m_counts(m_words.size())
    {
        std::stable_sort(m_words.begin(), m_words.end(),
                         [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }

    const std::vector<std::string>& words() const { return m_words; }

    void look(std::string_view text)
    {
        constexpr std::size_t kEvery = 64;
        if (m_words.size() < 2 || m_categories++ % kEvery != 0)
            return;
        for (std::size_t i = 0; i < m_words.size(); ++i)
            for (std::size_t at = findWord(text, m_words[i], 0); at != std::string_view::npos;
                 at = findWord(text, m_words[i], at + 1))
                ++m_counts[i];
        std::vector<std::size_t> order(m_words.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return m_counts[a] < m_counts[b]; });
        std::vector<std::string> words;
        std::vector<std::size_t> counts;
        for (const std::size_t i : order) {
            words.push_back(std::move(m_words[i]));
            counts.push_back(m_counts[i]);
        }
        m_words = std::move(words);
        m_counts = std::move(counts);
    }

private:
    std::vector<std::string> m_words;
    std::vector<std::size_t> m_counts;
    std::size_t m_categories = 0;
};

} // namespace

std::string FoldedForSearch(std::string_view text)
{
    std::string out;
    appendFolded(out, text);
    return out;
}

std::vector<std::string> SearchWords(std::string_view text)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        if (end > i)
            words.push_back(FoldedForSearch(text.substr(i, end - i)));
        i = end;
    }
    return words;
}

std::string_view FirstLine(std::string_view description)
{
    // Two looks for single bytes are quicker than one for either of two.
    if (description.empty())
        return description;
    std::size_t end = description.size();
    if (const void* lf = std::memchr(description.data(), '\n', end))
        end = static_cast<std::size_t>(static_cast<const char*>(lf) - description.data());
    if (const void* cr = std::memchr(description.data(), '\r', end))
        end = static_cast<std::size_t>(static_cast<const char*>(cr) - description.data());
    return description.substr(0, end);
}

TLinkSearchResult TLinkSearch::Find(const TTovTreeNodes& nodes, std::string_view text, std::size_t keep)
{
    TLinkSearchResult result;
    WordOrder order(SearchWords(text));
    std::size_t k = 0;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext(), ++k) {
        if (k == m_categories.size() || m_categories[k].node != node)
            regroup(nodes, k);
        Folded& folded = m_categories[k].folded;
        if (folded.addresses != node->LinkAddresses().Version() ||
            folded.descriptions != node->LinkDescriptions().Version())
            foldCategory(*node, folded);
        order.look(folded.text);
        if (!order.words().empty())
            matchCategory(folded, order.words(), [&](int link) {
                if (result.links.size() < keep)
                    result.links.push_back({node, link});
                ++result.total;
            });
    }
    m_categories.resize(k);
    return result;
}

void TLinkSearch::regroup(const TTovTreeNodes& nodes, std::size_t from)
{
    // The tree changed from category `from` on: each category there takes its folded text
    // from wherever it stood before, and categories that have gone let theirs go.
    std::unordered_map<const TTovTreeNode*, Folded> before;
    for (std::size_t i = from; i < m_categories.size(); ++i)
        before.emplace(m_categories[i].node, std::move(m_categories[i].folded));
    m_categories.resize(from);
    const TTovTreeNode* node = from < static_cast<std::size_t>(nodes.Count())
                                   ? nodes.GetNodeFromIndex(static_cast<int>(from))
                                   : nullptr;
    for (; node; node = node->GetNext()) {
        const auto found = before.find(node);
        m_categories.push_back({node, found == before.end() ? Folded() : std::move(found->second)});
    }
}

void TLinkSearch::Forget()
{
    m_categories.clear();
    m_categories.shrink_to_fit();
}

std::size_t FindLinks(const TTovTreeNodes& nodes, std::string_view text,
                      const std::function<void(const TTovTreeNode*, int)>& found)
{
    WordOrder order(SearchWords(text));
    if (order.words().empty())
        return 0;
    std::size_t total = 0;
    TLinkSearch::Folded folded;
    for (const TTovTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        foldCategory(*node, folded);
        order.look(folded.text);
        matchCategory(folded, order.words(), [&](int link) {
            found(node, link);
            ++total;
        });
    }
    return total;
}
