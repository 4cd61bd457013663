#pragma once

#include <QObject>
#include <QSize>

class QPushButton;
class QWidget;

// How the program's fixed dialog windows look and answer on a Linux desktop.

// A dialog frame with a title and, where the window manager insists on one, a close box: no
// minimise or maximise box and no system menu. Without one function named, Qt announces every
// function to the window manager, which then shows every button.
void SetFixedDialogHints(QWidget* window);

// Keeps a fixed dialog from being minimised by a window manager that shows a minimise button
// anyway: a modal window that vanishes leaves the program looking gone.
void KeepRestored(QWidget* window);

// Enter on a push button that has the keyboard focus presses it, as Space does. Enter with
// Ctrl or Alt held is left to the window.
void EnterPressesButton(QPushButton* button);

// The width a window needs to show its title whole in a window manager's title bar: the text
// in the bold face that title bars use, beside room for the window icon and a close box.
int TitleWidth(const QWidget* window);

// The width a push button needs to show its caption whole: the text, without its access key
// marker, between the style's button margins and frame.
int ButtonCaptionWidth(const QPushButton* button);

// Sets the window's fixed size to the least its layout needs to show every caption whole and
// its title, and never less than `least`.
void FitFixedWindow(QWidget* window, const QSize& least);
