#include "dialog/TForm2.h"

#include "controls/ModalQuestions.h"
#include "controls/QtText.h"
#include "main/Globals.h"
#include "main/TForm1.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/MatchesMask.h"
#include "settings/SettingsStore.h"

// The options panel's controls are the settings while the program runs; here they are loaded
// from and stored to the settings key.

QCheckBox* TForm2::flagControl(int flag) const
{
    switch (static_cast<SettingsFlag>(flag)) {
    case SettingsFlag::AutoRun:
        return cbRAuto;
    case SettingsFlag::RunMinimize:
        return cbRMin;
    case SettingsFlag::OpenLastFile:
        return cbROpen;
    case SettingsFlag::ClipboardHook:
        return cbControls;
    case SettingsFlag::ClipboardHookHTTP:
        return cbCHTTP;
    case SettingsFlag::ClipboardHookFTP:
        return cbCFTP;
    case SettingsFlag::ClipboardHookMailTo:
        return cbCMail;
    case SettingsFlag::ClipboardHookFiles:
        return cbCFiles;
    }
    return cbControls;
}

void TForm2::LoadSettings()
{
    LoadSettings({});
}

void TForm2::LoadSettings(std::vector<std::string> failures)
{
    const StoredSettings stored = ReadStoredSettings();
    failures.insert(failures.end(), stored.failures.begin(), stored.failures.end());
    for (int i = 0; i < static_cast<int>(SettingsFlagCount); ++i) {
        const std::optional<bool>& flag = stored.flags[static_cast<std::size_t>(i)];
        if (!flag)
            continue;
        try {
            // A real change runs the box's change handler: the autorun entry follows at once.
            flagControl(i)->setChecked(*flag);
        } catch (const EPelvorError& error) {
            failures.emplace_back(error.what());
        }
    }
    if (stored.mask)
        Mask->setText(toQString(*stored.mask));
    if (Form1) {
        // A stored mask that cannot be read is left out, so it matches nothing; it is reported
        // once, not on every later copy.
        Form1->FileMasks.clear();
        for (std::string& mask : SplitFileMasks(fromQString(Mask->text()))) {
            if (platform::IsValidMask(mask))
                Form1->FileMasks.push_back(std::move(mask));
            else
                failures.push_back(invalidMaskText(mask));
        }
    }
    reportLoadFailures(failures);
}

std::string TForm2::invalidMaskText(const std::string& mask) const
{
    return formatMessage(Form1 ? Form1->KeptText("InvalidMask") : std::string(), mask);
}

// A value the program did not write (of another type), or an autorun entry it may not write,
// leaves its control as it was; the program goes on, and says so once.
void TForm2::reportLoadFailures(const std::vector<std::string>& failures)
{
    std::string text;
    for (const std::string& failure : failures) {
        if (!m_reportedFailures.insert(failure).second)
            continue;
        if (!text.empty())
            text += '\n';
        text += failure;
    }
    if (!text.empty())
        showErrorMessage(text);
}

void TForm2::SaveSettings()
{
    SettingsToSave settings;
    for (int i = 0; i < static_cast<int>(SettingsFlagCount); ++i)
        settings.flags[static_cast<std::size_t>(i)] = flagControl(i)->isChecked();
    settings.mask = fromQString(Mask->text());
    settings.language = ChosenLanguageFile;
    settings.lastFile = CurrentFile;
    WriteSettings(settings);
}

bool TForm2::RunMinimize() const
{
    return cbRMin->isChecked();
}

bool TForm2::OpenLastFile() const
{
    return cbROpen->isChecked();
}

bool TForm2::ClipboardHook() const
{
    return cbControls->isChecked();
}

bool TForm2::ClipboardHookHTTP() const
{
    return cbCHTTP->isChecked();
}

bool TForm2::ClipboardHookFTP() const
{
    return cbCFTP->isChecked();
}

bool TForm2::ClipboardHookMailTo() const
{
    return cbCMail->isChecked();
}

bool TForm2::ClipboardHookFiles() const
{
    return cbCFiles->isChecked();
}

void TForm2::ApplyOptions(QObject*)
{
    // A mask that cannot be read is refused before anything is stored; the panel stays open
    // for the user to mend it.
    for (const std::string& mask : SplitFileMasks(fromQString(Mask->text()))) {
        if (!platform::IsValidMask(mask)) {
            showErrorMessage(invalidMaskText(mask));
            Mask->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A settings file that cannot be written (or read) must not keep the dialog open: the
    // failure is shown, and the dialog closes as after any Apply.
    try {
        SaveSettings();
    } catch (const EPelvorError& error) {
        m_reportedFailures.insert(error.what());
        showErrorMessage(error.what());
    }
    bCancelClick();
}

void TForm2::cbCFilesClick()
{
    Mask->setEnabled(cbCFiles->isChecked());
}

void TForm2::cbRAutoClick()
{
    SetAutoRunEntry(cbRAuto->isChecked(), platform::ExecutablePath());
}
