/*
 * Defines the shared globals; the collection document is built on first use and the other values
 * alias or wrap its state.
 */
#include "main/Globals.h"

#include "model/CollectionDocument.h"

bool ShowMainForm = false;
CollectionDocument& Document()
{
    // A function-local static is built on first call, so it already exists when CurrentFile binds
    // to its member during static initialization.
    static CollectionDocument document;
    return document;
}

std::string& CurrentFile = Document().CurrentFile;

DocumentModifiedFlag::operator bool() const
{
    return Document().Modified();
}

DocumentModifiedFlag& DocumentModifiedFlag::operator=(bool modified)
{
    // True marks the document modified; false marks it clean as it stands.
    if (modified)
        Document().MarkModified();
    else
        Document().MarkClean();
    return *this;
}

DocumentModifiedFlag Modified;
std::string ChosenLanguageFile;
bool SettingsKeyPending = false;
TForm1* Form1 = nullptr;
TDialogWindow* DialogWindow = nullptr;
