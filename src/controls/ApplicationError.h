#pragma once

#include <exception>
#include <functional>

// The application's general error report: where an error goes that an event handler raises
// inside handling that must go on (the keys of the tree's caption editor). The application sets
// the report that shows the message; until then the message is written to the Qt log.
using ApplicationErrorReport = std::function<void(const std::exception& error)>;

void SetApplicationErrorReport(ApplicationErrorReport report);
void ReportApplicationError(const std::exception& error);
