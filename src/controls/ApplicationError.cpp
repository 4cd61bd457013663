#include "controls/ApplicationError.h"

#include <QtGlobal>

#include <stdexcept>

const char* const UnexpectedErrorMessage = "An unexpected error occurred.";

namespace {

ApplicationErrorReport& currentReport()
{
    static ApplicationErrorReport report;
    return report;
}

} // namespace

void SetApplicationErrorReport(ApplicationErrorReport report)
{
    currentReport() = std::move(report);
}

void ReportApplicationError(const std::exception& error)
{
    if (const ApplicationErrorReport& report = currentReport())
        report(error);
    else
        qWarning("%s", error.what());
}

void ReportUnexpectedApplicationError()
{
    ReportApplicationError(std::runtime_error(UnexpectedErrorMessage));
}
