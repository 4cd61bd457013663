#pragma once

#include <string>

// The four panels of the multi-panel dialog.
enum class TDialogPanel { Link, Options, About, Image };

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
    // The option to open the last collection at start.
    virtual bool OpenLastFile() const = 0;

    // Shows the dialog modally with `panel` and the chosen buttons under it; returns when the
    // dialog has closed.
    virtual void ShowDialogPanel(TDialogPanel panel, bool showCancel, bool showApply) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // The link panel's address and description fields; they keep their texts between openings.
    virtual std::string Address() const = 0;
    virtual void SetAddress(const std::string& address) = 0;
    virtual void SetDescription(const std::string& description) = 0;
    // The next opening of the link panel changes the selected link instead of adding one.
    virtual void SetModifyMode() = 0;

    // The clipboard watcher's switches: watching at all, and each kind of address.
    virtual bool ClipboardHook() const = 0;
    virtual bool ClipboardHookHTTP() const = 0;
    virtual bool ClipboardHookFTP() const = 0;
    virtual bool ClipboardHookMailTo() const = 0;
    virtual bool ClipboardHookFiles() const = 0;
};
