#pragma once

#include "ui_TForm3.h"

#include <QDialog>

#include <string>

class TForm1;

// The setup window of a first start: the language of the interface, and what to install (a
// shortcut on the desktop, one in the quick-launch folder, the association of collection
// files). OK installs what is ticked, writes the settings key and the uninstall entry and shows
// the main window; Exit ends the program and writes nothing. A close box that the window
// manager shows is Exit too.
class TForm3 : public QDialog, public Ui::TForm3
{
    Q_OBJECT

public:
    // The result of a modal run left by Exit; start-up ends the program on it.
    static constexpr int ExitResult = 49374;

    // `mainForm` is the program's main window, whose language it switches and shows on OK.
    explicit TForm3(TForm1& mainForm, QWidget* parent = nullptr);
    ~TForm3() override;

    void FormCreate();
    void ApplySetupTexts();
    void cbLanguageChange(int index);
    void bInsExitClick();
    void bInsOkClick();

    // The program file written into the association, the shortcuts and the uninstall entry:
    // the running executable.
    std::string ProgramPath;

public Q_SLOTS:
    // Esc does nothing: the window is left by its two buttons.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();

    TForm1& m_mainForm;
};

// Where setup puts its entries.
inline constexpr const char* UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelvor";
inline constexpr const char* DesktopFolderKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* QuickLaunchKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";
inline constexpr const char* ProgramTitle = "Кламбир v1.4";
