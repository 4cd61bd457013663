#include "app/EndSignalWatch.h"

#include "controls/ApplicationError.h"
#include "platform/Session.h"

#include <QSocketNotifier>

EndSignalWatch::EndSignalWatch(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)), m_descriptor(platform::CatchEndSignals())
{
    if (m_descriptor < 0)
        return;
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, ReportErrors([this] {
                if (const int number = platform::TakeEndSignal(m_descriptor); number != 0 && m_onSignal)
                    m_onSignal(number);
            }));
}
