#pragma once

#include "model/TTovTreeNodes.h"
#include "support/TestEnvironment.h"

#include <ostream>
#include <string>
#include <vector>

// A small collection and the links that texts typed to find them must give, shared by every
// way the program finds links: the search itself, the find window and `plvtool find`.
namespace find_cases {

// Two top-level categories are both called Work and both hold a Programming, so two
// categories share the path Work\Programming.
inline void FillCollection(TTovTreeNodes& nodes)
{
    using testing_support::UserText;
    const auto add = [](TTovTreeNode* node, const std::string& address, const std::string& description) {
        node->LinkAddresses().Add(address);
        node->LinkDescriptions().Add(description);
    };
    TTovTreeNode* work = nodes.AddChild(nullptr, "Work");
    TTovTreeNode* programming = nodes.AddChild(work, "Programming");
    add(programming, "http://Example.COM/Qt-Docs", "Qt documentation\r\nWidgets and Models");
    add(programming, UserText("https://ПРИМЕР.рф/Страница"), UserText("Русская Страница"));
    TTovTreeNode* tools = nodes.AddChild(work, "Tools");
    add(tools, "ftp://files.example.org/pub", "Public FTP");
    add(tools, "mailto:someone@example.org", UserText("Письмо автору"));
    // Ё in both cases; a description in Windows-1251 ("Погода Ёлка") after plain ASCII.
    add(tools, UserText("mailto:ЁЛКА@ёлки.РФ"), "WEATHER \xcf\xee\xe3\xee\xe4\xe0 \xa8\xeb\xea\xe0");
    TTovTreeNode* home = nodes.AddChild(nullptr, UserText("Дом"));
    add(home, "/home/user/Docs/Report.odt", "Annual REPORT");
    // "Новости дня" in Windows-1251, as a collection from Russian Windows holds it.
    add(home, "http://news.example.net/", "\xcd\xee\xe2\xee\xf1\xf2\xe8 \xe4\xed\xff");
    TTovTreeNode* work2 = nodes.AddChild(nullptr, "Work");
    add(nodes.AddChild(work2, "Programming"), "http://example.com/second", "Second list\nof links");
    // A collection begun on Russian Windows and continued here: "Работа" in Windows-1251 holds
    // "Проекты" written here.
    TTovTreeNode* begun = nodes.AddChild(nullptr, "\xd0\xe0\xe1\xee\xf2\xe0");
    add(nodes.AddChild(begun, UserText("Проекты")), "mailto:plan@mail.test", UserText("План на год"));
}

// A found link as plvtool prints it: category path, address and first line of the
// description, in UTF-8, separated by tabs.
struct Case
{
    const char* name;
    const char* text; // UTF-8
    std::vector<std::string> found;
};

inline const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"LatinInOtherCase",
         "EXAMPLE.com",
         {"Work\\Programming\thttp://Example.COM/Qt-Docs\tQt documentation",
          "Work\\Programming\thttp://example.com/second\tSecond list"}},
        {"CyrillicInOtherCase",
         "пример",
         {"Work\\Programming\thttps://ПРИМЕР.рф/Страница\tРусская Страница"}},
        {"InAddressAndDescriptionFoundOnce",
         "СТРАНИЦА",
         {"Work\\Programming\thttps://ПРИМЕР.рф/Страница\tРусская Страница"}},
        {"TwoWordsInAnyOrderAndField",
         "  models   qt-docs ",
         {"Work\\Programming\thttp://Example.COM/Qt-Docs\tQt documentation"}},
        {"TwoWordsOnlyOneOfWhichOccurs", "example nowhere", {}},
        {"WordOnlyInTheDescription", "Автору", {"Work\\Tools\tmailto:someone@example.org\tПисьмо автору"}},
        {"WordOnTheSecondLineOfTheDescription",
         "WIDGETS",
         {"Work\\Programming\thttp://Example.COM/Qt-Docs\tQt documentation"}},
        {"DescriptionInWindows1251", "ДНЯ новости", {"Дом\thttp://news.example.net/\tНовости дня"}},
        {"MixedCaseCyrillicWithYo", "ёЛКа", {"Work\\Tools\tmailto:ЁЛКА@ёлки.РФ\tWEATHER Погода Ёлка"}},
        {"AsciiWordBesideWindows1251",
         "погода weather",
         {"Work\\Tools\tmailto:ЁЛКА@ёлки.РФ\tWEATHER Погода Ёлка"}},
        {"WordsInEitherField", "report annual", {"Дом\t/home/user/Docs/Report.odt\tAnnual REPORT"}},
        {"NotAcrossAddressAndDescription", "pubpublic", {}},
        {"PathOfCaptionsInTwoCodePages", "plan@", {"Работа\\Проекты\tmailto:plan@mail.test\tПлан на год"}},
        {"NoMatch", "gopher", {}},
        {"NoWords", "  ", {}},
        {"EveryLinkInTreeOrder",
         "/",
         {"Work\\Programming\thttp://Example.COM/Qt-Docs\tQt documentation",
          "Work\\Programming\thttps://ПРИМЕР.рф/Страница\tРусская Страница",
          "Work\\Tools\tftp://files.example.org/pub\tPublic FTP",
          "Дом\t/home/user/Docs/Report.odt\tAnnual REPORT", "Дом\thttp://news.example.net/\tНовости дня",
          "Work\\Programming\thttp://example.com/second\tSecond list"}},
    };
    return cases;
}

inline void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

inline std::string CaseName(const Case& c)
{
    return c.name;
}

} // namespace find_cases
