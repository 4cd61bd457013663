/*
 * Gives each window test its own program folder and registry. The constructor clears the shared
 * globals, makes an ICONS folder in a temporary program folder and points both the program folder
 * and the working folder at it; the destructor clears the globals again and puts both folders
 * back. The helpers write language files and icons there, create the settings key and make a main
 * form that Form1 points at.
 */
#include "main/MainWindowFixture.h"
#include "lang/LanguageKeys.h"

#include "platform/ProgramFolder.h"
#include "settings/SettingsKey.h"
#include "settings/TovTools.h"

#include <QImage>

#include <filesystem>

using testing_support::WriteFile;

namespace {

void resetSharedValues()
{
    ShowMainForm = false;
    CurrentFile.clear();
    Modified = false;
    ChosenLanguageFile.clear();
    SettingsKeyPending = false;
    // The form made by createMainForm belongs to the test body and is gone before the fixture is
    // destroyed, so the global is cleared with it.
    Form1 = nullptr;
    DialogWindow = nullptr;
}

} // namespace

ProgramFixture::ProgramFixture()
    : m_registryVariable("PELVOR_REGISTRY", m_registry.path()),
      m_savedFolder(std::filesystem::current_path().string())
{
    resetSharedValues();
    std::filesystem::create_directory(m_program.path() / "ICONS");
    platform::SetProgramFolder(m_program.path().string());
    // With the working folder here, a bare name in CurrentFile such as "icons.plv" resolves inside
    // the program folder.
    std::filesystem::current_path(m_program.path());
}

ProgramFixture::~ProgramFixture()
{
    resetSharedValues();
    std::filesystem::current_path(m_savedFolder);
    platform::SetProgramFolder(platform::ExecutableFolder());
}

void ProgramFixture::writeLanguage(const std::string& fileName, const Entries& entries) const
{
    std::string content;
    for (const auto& [key, text] : entries)
        content += key + "=\"" + text + "\"\r";
    WriteFile(programFile(fileName), content);
}

ProgramFixture::Entries ProgramFixture::languageEntries(const std::string& tag)
{
    // The language's name, the kept texts and the menus; the texts of the link check and the
    // find window, and the locale, are left to the tests that look at them.
    Entries entries;
    entries.emplace_back("Language", tag);
    for (const char* key : language_keys::kKeptTexts)
        entries.emplace_back(key, std::string(key) + " (" + tag + ")");
    for (const char* key : language_keys::kMenuCaptions)
        entries.emplace_back(key, "&" + std::string(key) + " (" + tag + ")");
    return entries;
}

void ProgramFixture::writeIcon(const std::string& fileName, const QColor& colour) const
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    // A corner of another colour, the one drawn transparent.
    image.setPixelColor(0, 15, Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString((m_program.path() / "ICONS" / fileName).string()), "BMP"));
}

void ProgramFixture::createSettingsKey()
{
    CreateUserKey(SettingsKey);
}

std::unique_ptr<TForm1> ProgramFixture::createMainForm()
{
    auto form = std::make_unique<TForm1>();
    // The global gets the raw pointer while the returned unique_ptr keeps ownership.
    Form1 = form.get();
    return form;
}

std::vector<std::string> LinkLines(const TTovTreeNode* node, const std::string& separator)
{
    std::vector<std::string> lines;
    // Addresses and descriptions are paired by index, so the category needs a description for
    // every address.
    for (int i = 0; i < node->LinkAddresses().Count(); ++i)
        lines.push_back(std::string(node->LinkAddresses()[i]) + separator +
                        std::string(node->LinkDescriptions()[i]));
    return lines;
}
