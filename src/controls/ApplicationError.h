#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

// The application's general error report: where an error goes that an event handler raises
// inside handling that must go on (the keys of the tree's caption editor, the handlers connected
// to actions, buttons and signals). The application sets the report that shows the message;
// until then the message is written to the Qt log.
using ApplicationErrorReport = std::function<void(const std::exception& error)>;

void SetApplicationErrorReport(ApplicationErrorReport report);
void ReportApplicationError(const std::exception& error);

// The message for an error that carries none of the program's texts.
extern const char* const UnexpectedErrorMessage;
// Reports an error that is no std::exception, with UnexpectedErrorMessage.
void ReportUnexpectedApplicationError();

// Runs a handler connected to a signal and sends whatever it raises to the general error report:
// an exception must not travel on through Qt's signal machinery. Used at each connection of a
// handler that can fail: connect(action, &QAction::triggered, this, ReportErrors([this] { ... })).
template <typename Handler> class ReportErrors
{
public:
    explicit ReportErrors(Handler handler) : m_handler(std::move(handler)) {}

    template <typename... Args>
    requires std::invocable<const Handler&, Args...>
    void operator()(Args&&... args) const
    {
        try {
            std::invoke(m_handler, std::forward<Args>(args)...);
        } catch (const std::exception& error) {
            ReportApplicationError(error);
        } catch (...) {
            ReportUnexpectedApplicationError();
        }
    }

private:
    Handler m_handler;
};
