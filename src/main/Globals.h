#pragma once

#include <string>

class CollectionDocument;
class TForm1;
class TDialogWindow;

// The values the windows of the program share.

// The application's flag: true while the main window is meant to be on screen; false during
// start-up and while the window sits in the tray.
extern bool ShowMainForm;
// The open collection: every change of it is a command of this document, which keeps its
// undo history and whether it is modified. It lives as long as the program; the main window
// puts it on the categories its tree shows.
CollectionDocument& Document();
// The collection file in use, a full name or one relative to the program folder; empty while
// the collection is untitled: the document's property under the name the windows use.
extern std::string& CurrentFile;
// The name an untitled collection shows, and is first offered to be saved as.
inline constexpr char UntitledFile[] = "Untitled.PLV";
// Whether the collection holds changes that are not saved yet: the document's state, read as a
// flag. Setting it marks the document modified without a step, or clean as it stands.
struct DocumentModifiedFlag
{
    operator bool() const;
    DocumentModifiedFlag& operator=(bool modified);
};
extern DocumentModifiedFlag Modified;
// The language file in use, relative to the program folder where it lies there.
extern std::string ChosenLanguageFile;

// Whether the settings key is still to be made by this run: its setup window ended without
// writing it. The settings written at the end then make it.
extern bool SettingsKeyPending;

extern TForm1* Form1;
// The multi-panel dialog, once it exists.
extern TDialogWindow* DialogWindow;
