#include "tools/PlvToolCheckLinks.h"

#include <ostream>

// The build without Qt: checking links needs Qt's network module.

const char* CheckLinksUsage()
{
    return "";
}

int RunCheckLinksCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err, bool)
{
    err << "plvtool: check-links is not part of this build (it needs Qt's network module)\n";
    return 2;
}
