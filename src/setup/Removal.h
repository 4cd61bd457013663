#pragma once

class TForm1;

// Removes what setup installed: the association of ".plv", the settings key, the uninstall
// entry and the two shortcuts, each whatever became of the one before; then says so in a
// message box. Returns the program's exit code. The class "linkcollection", the autorun entry
// and the program's files stay.
int RunRemoval(const TForm1& mainForm);
