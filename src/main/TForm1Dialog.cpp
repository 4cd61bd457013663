#include "main/TForm1.h"

#include "controls/ApplicationError.h"
#include "controls/QtText.h"
#include "main/DialogWindow.h"
#include "main/Globals.h"
#include "main/MenuText.h"

// The main window's commands that open the dialog window. Each sets the dialog's caption from
// the command that was run, prepares the fields it needs and shows the dialog; what the dialog
// does on Apply is its own.

void TForm1::connectDialogCommands()
{
    connect(a_link_add, &QAction::triggered, this, ReportErrors([this] { a_link_addExecute(); }));
    connect(a_link_mod, &QAction::triggered, this, ReportErrors([this] { a_link_modExecute(); }));
    connect(a_image_change, &QAction::triggered, this, ReportErrors([this] { a_image_changeExecute(); }));
    connect(options_settings, &QAction::triggered, this,
            ReportErrors([this] { options_settingsClick(options_settings); }));
    connect(tray_settings, &QAction::triggered, this,
            ReportErrors([this] { options_settingsClick(tray_settings); }));
    connect(help_about, &QAction::triggered, this, ReportErrors([this] { help_aboutClick(); }));
}

void TForm1::a_link_addExecute()
{
    if (!DialogWindow)
        return;
    // An offered copy is in the field already: the clipboard watcher has just put it there,
    // whether the window hides in the tray or sits minimised where there is no tray. Hidden in
    // the tray, the field keeps its text also for the tray menu's command.
    if (isVisible() && !m_offering)
        DialogWindow->SetAddress(std::string());
    DialogWindow->SetDescription(std::string());
    DialogWindow->SetCaption(hint(a_link_add));
    DialogWindow->ShowDialogPanel(TDialogPanel::Link, true, true);
}

void TForm1::a_link_modExecute()
{
    const TTovTreeNode* node = ListView->Category();
    const int link = ListView->SelectedLink();
    if (!DialogWindow || !node || link < 0 || link >= node->LinkCount())
        return;
    DialogWindow->SetCaption(hint(a_link_mod));
    DialogWindow->SetModifyMode();
    DialogWindow->SetAddress(std::string(node->LinkAddress(link)));
    DialogWindow->SetDescription(std::string(node->LinkDescription(link)));
    DialogWindow->ShowDialogPanel(TDialogPanel::Link, true, true);
}

void TForm1::a_image_changeExecute()
{
    if (!DialogWindow || !TreeView->Selected())
        return;
    DialogWindow->SetCaption(hint(a_image_change));
    DialogWindow->ShowDialogPanel(TDialogPanel::Image, true, true);
    TreeViewClick(TreeView);
}

void TForm1::options_settingsClick(QAction* sender)
{
    if (!DialogWindow)
        return;
    DialogWindow->SetCaption(menuText(sender));
    DialogWindow->ShowDialogPanel(TDialogPanel::Options, true, true);
}

void TForm1::help_aboutClick()
{
    if (!DialogWindow)
        return;
    DialogWindow->SetCaption(menuText(help_about));
    DialogWindow->ShowDialogPanel(TDialogPanel::About, true, false);
}
