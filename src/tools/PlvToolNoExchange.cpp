#include "tools/PlvToolExchange.h"

#include <ostream>

// The build without the exchange layer (it needs libxml2, which the Windows build lacks).

const char* ExchangeUsage()
{
    return "";
}

int RunExchangeCommand(const std::vector<std::string>& arguments, std::ostream&, std::ostream& err)
{
    err << "plvtool: " << arguments[0] << " of bookmark files is not part of this build\n";
    return 2;
}

int RunBrowsersCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    return RunExchangeCommand(arguments, out, err);
}
