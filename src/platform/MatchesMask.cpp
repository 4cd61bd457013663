#include "platform/MatchesMask.h"

#include "platform/Errors.h"
#include "platform/Text.h"

#include <string>
#include <vector>

namespace platform {
namespace {

struct Range
{
    char32_t first;
    char32_t last;
};

// One step of a mask. Every step but the star stands for exactly one character, which is what
// lets the matcher go back only to the last star instead of trying every split of the text.
struct Step
{
    enum Kind { Literal, AnyChar, Set, Star } kind;
    char32_t letter = 0;
    bool complement = false;
    std::size_t firstRange = 0;
    std::size_t rangeCount = 0;
};

class CompiledMask
{
public:
    explicit CompiledMask(std::string_view mask)
    {
        const std::u32string letters = DecodeText(mask);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const char32_t c = letters[i];
            if (c == U'*') {
                if (m_steps.empty() || m_steps.back().kind != Step::Star)
                    m_steps.push_back({Step::Star});
            } else if (c == U'?') {
                m_steps.push_back({Step::AnyChar});
            } else if (c == U'[') {
                i = readSet(letters, i, mask);
            } else {
                m_steps.push_back({Step::Literal, ToUpperChar(c)});
            }
        }
    }

    bool Matches(std::string_view text) const
    {
        std::u32string letters = DecodeText(text);
        for (char32_t& c : letters)
            c = ToUpperChar(c);
        const std::size_t n = letters.size();
        const std::size_t m = m_steps.size();
        constexpr std::size_t none = static_cast<std::size_t>(-1);
        std::size_t t = 0;
        std::size_t s = 0;
        std::size_t afterStar = none;
        std::size_t starText = 0;
        while (t < n) {
            if (s < m && m_steps[s].kind == Step::Star) {
                afterStar = ++s;
                starText = t;
            } else if (s < m && matchesOne(m_steps[s], letters[t])) {
                ++s;
                ++t;
            } else if (afterStar != none) {
                // Let the last star take one more character and try the rest again from there.
                s = afterStar;
                t = ++starText;
            } else {
                return false;
            }
        }
        while (s < m && m_steps[s].kind == Step::Star)
            ++s;
        return s == m;
    }

private:
    // Reads the set that opens at letters[open]; returns the position of its closing "]".
    std::size_t readSet(const std::u32string& letters, std::size_t open, std::string_view mask)
    {
        Step step{Step::Set};
        step.firstRange = m_ranges.size();
        std::size_t i = open + 1;
        if (i < letters.size() && letters[i] == U'!') {
            step.complement = true;
            ++i;
        }
        for (; i < letters.size() && letters[i] != U']'; ++i) {
            const char32_t first = ToUpperChar(letters[i]);
            if (i + 2 < letters.size() && letters[i + 1] == U'-' && letters[i + 2] != U']') {
                m_ranges.push_back({first, ToUpperChar(letters[i + 2])});
                i += 2;
            } else {
                m_ranges.push_back({first, first});
            }
        }
        if (i >= letters.size())
            throw EMaskError(formatMessage("Invalid mask '%s': a \"[\" is not closed by \"]\"", mask));
        step.rangeCount = m_ranges.size() - step.firstRange;
        m_steps.push_back(step);
        return i;
    }

    bool matchesOne(const Step& step, char32_t c) const
    {
        switch (step.kind) {
        case Step::Literal:
            return step.letter == c;
        case Step::AnyChar:
            return true;
        case Step::Set: {
            bool inSet = false;
            for (std::size_t r = step.firstRange; r < step.firstRange + step.rangeCount && !inSet; ++r)
                inSet = c >= m_ranges[r].first && c <= m_ranges[r].last;
            return inSet != step.complement;
        }
        case Step::Star:
            break;
        }
        return false;
    }

    std::vector<Step> m_steps;
    std::vector<Range> m_ranges;
};

} // namespace

bool MatchesMask(std::string_view text, std::string_view mask)
{
    return CompiledMask(mask).Matches(text);
}

bool IsValidMask(std::string_view mask)
{
    try {
        CompiledMask compiled(mask);
        return true;
    } catch (const EMaskError&) {
        return false;
    }
}

} // namespace platform
