#include "main/Globals.h"

bool ShowMainForm = false;
std::string CurrentFile;
bool Modified = false;
std::string ChosenLanguageFile;
bool SettingsKeyPending = false;
TForm1* Form1 = nullptr;
TDialogWindow* DialogWindow = nullptr;
