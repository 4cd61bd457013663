#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the signals that end the program with nobody to ask (SIGTERM, SIGINT, SIGHUP) into a
// call on the event loop, where the program may write its files as it does at any other time.
class EndSignalWatch : public QObject
{
    Q_OBJECT

public:
    // `onSignal` gets the signal's number. Where the system has no such signals, nothing is
    // caught and they end the program as before.
    explicit EndSignalWatch(std::function<void(int)> onSignal, QObject* parent = nullptr);

    bool Active() const { return m_notifier != nullptr; }

private:
    std::function<void(int)> m_onSignal;
    int m_descriptor;
    QSocketNotifier* m_notifier = nullptr;
};
