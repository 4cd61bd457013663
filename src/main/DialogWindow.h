#pragma once

// The multi-panel dialog as the main window reaches it. The dialog window implements this and
// registers itself in DialogWindow (Globals.h) when it is created, so the main window can open
// it and have the settings it holds read and written.
class TDialogWindow
{
public:
    virtual ~TDialogWindow() = default;

    // Puts the stored settings into the options controls.
    virtual void LoadSettings() = 0;
    // Writes the options controls, the last file and the language to the settings key.
    virtual void SaveSettings() = 0;
    // The option to start with only the tray icon showing.
    virtual bool RunMinimize() const = 0;
};
