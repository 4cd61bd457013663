#pragma once

#include "controls/QtText.h"
#include "dialog/TForm2.h"
#include "main/MainWindowFixture.h"

#include <QTimer>

#include <functional>
#include <memory>

// The main window and the dialog as start-up creates them, with a language whose texts name
// their keys, on a program folder and registry of their own.
class DialogFixture : public ProgramFixture
{
protected:
    void createWindows()
    {
        writeLanguage("English.lng", languageEntries("en"));
        form = createMainForm();
        dialog = std::make_unique<TForm2>();
    }

    // Runs `command`, which opens the dialog; `whileOpen` runs as soon as the dialog shows.
    // A dialog that `whileOpen` leaves open is closed by Cancel, and the test fails.
    void whileOpen(const std::function<void()>& command, const std::function<void()>& work,
                   bool expectClosedByWork = false)
    {
        bool ran = false;
        QTimer::singleShot(0, dialog.get(), [&] {
            ran = true;
            work();
            if (dialog->isVisible()) {
                EXPECT_FALSE(expectClosedByWork) << "the dialog stayed open";
                dialog->bCancelClick();
            }
        });
        command();
        EXPECT_TRUE(ran) << "the dialog was not shown";
        EXPECT_FALSE(dialog->isVisible());
    }

    // Opens the dialog by `command` and closes it again by Cancel at once.
    void openAndCancel(const std::function<void()>& command)
    {
        whileOpen(command, [] {});
    }

    TTovTreeNodes& items() { return form->TreeView->Items(); }

    static std::string text(const QString& qt) { return fromQString(qt); }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> dialog;
};
