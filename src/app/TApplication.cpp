#include "app/TApplication.h"

#include "controls/ApplicationError.h"
#include "controls/ModalQuestions.h"

#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program lives on in the tray while no window shows.
    setQuitOnLastWindowClosed(false);
    SetApplicationErrorReport([](const std::exception& error) { ShowException(error); });
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        const bool result = QApplication::notify(receiver, event);
        if (event->type() == QEvent::WindowStateChange && receiver == static_cast<QObject*>(MainForm))
            windowStateChanged(MainForm, static_cast<QWindowStateChangeEvent*>(event)->oldState());
        return result;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        showErrorMessage(UnexpectedErrorMessage);
    }
    return false;
}

void TApplication::ShowException(const std::exception& error)
{
    showErrorMessage(error.what());
}

void TApplication::windowStateChanged(QWidget* window, Qt::WindowStates oldState)
{
    const bool minimized = window->windowState() & Qt::WindowMinimized;
    const bool wasMinimized = oldState & Qt::WindowMinimized;
    // The hooks run once the state change is complete, outside the window system's event.
    if (minimized && !wasMinimized && OnMinimize)
        QTimer::singleShot(0, this, ReportErrors([this] {
                               if (OnMinimize)
                                   OnMinimize();
                           }));
    else if (!minimized && wasMinimized && window->isVisible() && OnRestore)
        QTimer::singleShot(0, this, ReportErrors([this] {
                               if (OnRestore)
                                   OnRestore();
                           }));
}
