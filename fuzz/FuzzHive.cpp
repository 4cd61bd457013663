// Feeds arbitrary bytes to the registry file reader: it must end with a hive or a clear error,
// never crash or hang; and whatever it reads, it writes back to text that reads the same.
#include "platform/Errors.h"
#include "platform/RegistryHive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const platform::RegistryHive hive =
            platform::RegistryHive::Parse(text, platform::RegistryRoot::CurrentUser, "fuzz.reg");
        const std::string written = hive.Format();
        const platform::RegistryHive again =
            platform::RegistryHive::Parse(written, platform::RegistryRoot::CurrentUser, "again.reg");
        if (again.Format() != written)
            __builtin_trap();
    } catch (const ERegistryError&) {
    }
    return 0;
}
