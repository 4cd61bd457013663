#pragma once

#include <QApplication>

#include <functional>

// The application object: the general error report for whatever escapes an event handler,
// and the minimise and restore hooks of the main window.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    // The last net: handlers connected to signals report their own errors (ReportErrors); this
    // catches what escapes any other event handler.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error's message in a message box; the program goes on.
    static void ShowException(const std::exception& error);

    // Watched on this window: minimising runs OnMinimize, coming back runs OnRestore.
    QWidget* MainForm = nullptr;
    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;

private:
    void windowStateChanged(QWidget* window, Qt::WindowStates oldState);
};
