#pragma once

#include <string>

class TForm1;
class TDialogWindow;

// The values the windows of the program share.

// The application's flag: true while the main window is meant to be on screen; false during
// start-up and while the window sits in the tray.
extern bool ShowMainForm;
// The collection file in use, a full name or one relative to the program folder; empty while
// the collection is untitled.
extern std::string CurrentFile;
// The name an untitled collection shows, and is first offered to be saved as.
inline constexpr char UntitledFile[] = "Untitled.PLV";
// Whether the collection holds changes that are not saved yet.
extern bool Modified;
// The language file in use, relative to the program folder where it lies there.
extern std::string ChosenLanguageFile;

// Whether the settings key is still to be made by this run: its setup window ended without
// writing it. The settings written at the end then make it.
extern bool SettingsKeyPending;

extern TForm1* Form1;
// The multi-panel dialog, once it exists.
extern TDialogWindow* DialogWindow;
