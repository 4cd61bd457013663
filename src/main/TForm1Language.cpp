#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "lang/LangValue.h"
#include "lang/LanguageKeys.h"
#include "main/Globals.h"
#include "main/TDuplicatesWindow.h"
#include "main/TFindWindow.h"
#include "model/LinkRules.h"
#include "platform/Errors.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const std::string kEmpty;

void setCaption(QAction* item, const std::string& text)
{
    item->setText(toQString(text));
}

void setCaption(QMenu* menu, const std::string& text)
{
    menu->setTitle(toQString(text));
}

std::string caption(const QAction* item)
{
    return fromQString(item->text());
}

} // namespace

void TForm1::AddLanguageFile(const std::string& fileName)
{
    LanguageList.push_back(fileName + '\r' + LangValue(platform::ProgramFolder() + fileName, "Language"));
}

std::string TForm1::LanguageFileName(int index) const
{
    const std::string& entry = LanguageList.at(static_cast<std::size_t>(index));
    return entry.substr(0, entry.find('\r'));
}

std::string TForm1::LanguageDisplayName(int index) const
{
    const std::string& entry = LanguageList.at(static_cast<std::size_t>(index));
    const std::size_t cr = entry.find('\r');
    return cr == std::string::npos ? std::string() : entry.substr(cr + 1);
}

const std::string& TForm1::KeptText(std::string_view key) const
{
    const auto found = m_keptTexts.find(key);
    return found == m_keptTexts.end() ? kEmpty : found->second;
}

void TForm1::chooseStartLanguage()
{
    const int count = static_cast<int>(LanguageList.size());
    LanguageMenuItems.assign(static_cast<std::size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        auto* item = new QAction(toQString(LanguageDisplayName(i)), options_language);
        item->setObjectName(QStringLiteral("language_%1").arg(i));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, ReportErrors([this, item] { LangClick(item); }));
        LanguageMenuItems[static_cast<std::size_t>(i)] = item;
        options_language->addAction(item);
    }
    try {
        bool matched = false;
        for (int i = 0; i < count; ++i) {
            if (LanguageFileName(i) == ChosenLanguageFile) {
                LangClick(LanguageMenuItems[static_cast<std::size_t>(i)]);
                matched = true;
            }
        }
        if (ChosenLanguageFile.empty() && count > 0)
            LangClick(LanguageMenuItems.front());
        // A stored language that matched no entry is applied from its own path.
        else if (!ChosenLanguageFile.empty() && !matched)
            ApplyLanguage(ChosenLanguageFile);
    } catch (const std::exception& failure) {
        // A program without texts has no menus to choose another language from: a shipped one
        // takes the place of the stored one, which stays chosen until the user chooses again.
        const int fallback = FallbackLanguage(QLocale::system().name().left(2).toStdString());
        if (fallback < 0)
            throw;
        const std::string why = failure.what();
        LangClick(LanguageMenuItems[static_cast<std::size_t>(fallback)]);
        modalQuestions().messageBox(
            nullptr, "Кламбир v1.4",
            formatMessage(KeptText("LanguageFallback"), LanguageDisplayName(fallback)) + "\r\n" + why,
            MessageButtons::Ok, MessageIcon::Error);
    }
}

int TForm1::FallbackLanguage(const std::string& desktopLanguage) const
{
    // The locale a file names, read only where the language is needed.
    const auto locale = [this](int i) {
        try {
            return LangValue(platform::ProgramFolder() + LanguageFileName(i), "Locale");
        } catch (const std::exception&) {
            return std::string();
        }
    };
    const int count = static_cast<int>(LanguageList.size());
    for (const std::string& wanted : {desktopLanguage, std::string("en")})
        for (int i = 0; i < count; ++i)
            if (!wanted.empty() && LanguageFileName(i) != ChosenLanguageFile && locale(i) == wanted)
                return i;
    for (int i = 0; i < count; ++i)
        if (LanguageFileName(i) != ChosenLanguageFile)
            return i;
    return -1;
}

void TForm1::LangClick(QAction* sender)
{
    // Compared as the letters the menu shows: a display name may be in either code page.
    const QString chosen = sender->text();
    std::vector<bool> applied(LanguageMenuItems.size(), false);
    const auto showChecks = [this](const auto& checked) {
        for (std::size_t i = 0; i < LanguageMenuItems.size(); ++i)
            if (QAction* item = LanguageMenuItems[i])
                item->setChecked(checked(i));
    };
    try {
        for (std::size_t i = 0; i < LanguageMenuItems.size(); ++i) {
            if (LanguageMenuItems[i] && toQString(LanguageDisplayName(static_cast<int>(i))) == chosen) {
                ApplyLanguage(platform::ProgramFolder() + LanguageFileName(static_cast<int>(i)));
                applied[i] = true;
            }
        }
    } catch (...) {
        // Only a language whose file applied is checked; when none did, the check stays with
        // the language in force (the menu has already ticked the item clicked).
        if (std::find(applied.begin(), applied.end(), true) != applied.end())
            showChecks([&applied](std::size_t i) { return static_cast<bool>(applied[i]); });
        else
            showChecks([this](std::size_t i) {
                return LanguageFileName(static_cast<int>(i)) == ChosenLanguageFile;
            });
        throw;
    }
    showChecks([&applied](std::size_t i) { return static_cast<bool>(applied[i]); });
    // Written only when it changed: a large settings file is not written again for nothing.
    if (!UserKeyExists(SettingsKey))
        return;
    std::optional<std::string> stored;
    try {
        stored = ReadUserString(SettingsKey, "Language");
    } catch (const EPelvorError&) {
        // A value of another type is replaced.
    }
    if (stored != ChosenLanguageFile)
        WriteUserString(SettingsKey, "Language", ChosenLanguageFile);
}

void TForm1::ApplyLanguage(const std::string& path)
{
    const LanguageTable table(path, language_keys::AllKeys());
    const auto text = [&table](const char* key) { return table.Value(key); };

    for (const char* key : language_keys::kKeptTexts) {
        m_keptTexts[key] = text(key);
        if (std::string_view(key) == "URL")
            ListView->SetColumnCaption(0, toQString(m_keptTexts[key]));
        else if (std::string_view(key) == "Description")
            ListView->SetColumnCaption(1, toQString(m_keptTexts[key]));
    }

    setCaption(pv_file, text("MFile"));
    setCaption(file_new, text("MFileNew"));
    setCaption(file_open, text("MFileOpen"));
    setCaption(file_save, text("MFileSave"));
    setCaption(tray_save, caption(file_save));
    setCaption(file_saveas, text("MFileSaveAs"));
    setCaption(file_import, text("MFileImport"));
    setCaption(file_import_browser, text("MFileImportBrowser"));
    setCaption(file_export, text("MFileExport"));
    setCaption(file_exit, text("MFileExit"));
    setCaption(pv_edit, text("MEdit"));
    setCaption(a_image_change, text("MEditImageEdit"));
    setCaption(a_image_clear, text("MEditImageClear"));
    setCaption(a_add_cat, text("MEditAddCategory"));
    setCaption(a_add_subcat, text("MEditAddSubCategory"));
    setCaption(a_del_cat, text("MEditDelCategory"));
    // The tray menu shows the same action, so it follows this caption.
    setCaption(a_link_add, text("MEditAddLink"));
    setCaption(a_link_del, text("MEditDelLink"));
    setCaption(a_link_mod, text("MEditModifyLink"));
    setCaption(a_link_copy2clip, text("MEditCopy2Clipboard"));
    setCaption(a_link_up, text("MEditMoveUp"));
    setCaption(a_link_down, text("MEditMoveDown"));
    setCaption(a_link_find, text("MEditFind"));
    FindWindow->ApplyLanguage(text);
    setCaption(a_link_duplicates, text("MEditFindDuplicates"));
    DuplicatesWindow->ApplyLanguage(text);

    // Each action shows as a menu item and a button; the button shows the hint as its tooltip.
    for (QAction* action : {a_add_subcat, a_add_cat, a_del_cat, a_link_add, a_link_del, a_link_mod,
                            a_link_copy2clip, a_link_up, a_link_down, a_image_change, a_image_clear})
        action->setToolTip(toQString(StripAmpersands(caption(action))));

    setCaption(pv_options, text("MOptions"));
    setCaption(options_settings, text("MOptionsSettings"));
    setCaption(options_language, text("MOptionsLanguage"));
    setCaption(pv_help, text("MHelp"));
    setCaption(help_manual, text("MHelpManual"));
    setCaption(help_about, text("MHelpAbout"));

    setCaption(tray_exit, caption(file_exit));
    setCaption(tray_settings, caption(options_settings));
    setCaption(tray_restore, text("MPopupRestore"));
    applyLinkCheckTexts(table);
    applyUndoTexts(table);

    applyQtTranslation(text("Locale"));

    ChosenLanguageFile = platform::ProgramRelativeName(path);
}

// Qt's own texts (the buttons of message and input boxes, the file dialogs, the edit fields'
// menus) follow the language file's locale; a file that names none gets Qt's English.
void TForm1::applyQtTranslation(const std::string& locale)
{
    if (!m_qtTranslator)
        m_qtTranslator = new QTranslator(this);
    QCoreApplication::removeTranslator(m_qtTranslator);
    // Only a locale's name reaches the file name: the translation is looked up by the locale's
    // own names in Qt's folder, never by the text as written.
    const QLocale chosen(toQString(locale));
    if (locale.empty() || chosen.language() == QLocale::C)
        return;
    if (m_qtTranslator->load(chosen, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator);
}
