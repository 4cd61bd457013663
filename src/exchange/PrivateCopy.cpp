#include "exchange/PrivateCopy.h"

#include "platform/Errors.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace exchange {

namespace fs = std::filesystem;

namespace {

// A fresh folder: create_directory fails on a name that exists, so no one else's folder is
// ever taken over.
fs::path makePrivateFolder()
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        throw EFCreateError(formatMessage("Cannot create file %s", "a temporary folder"));
    std::random_device random;
    std::uniform_int_distribution<unsigned long long> digits;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "pelvor-%016llx", digits(random));
        const fs::path folder = base / name;
        if (fs::create_directory(folder, error)) {
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
            return folder;
        }
    }
    throw EFCreateError(formatMessage("Cannot create file %s", (base / "pelvor-*").string()));
}

} // namespace

PrivateCopy::PrivateCopy(const std::vector<std::string>& files)
{
    m_folder = makePrivateFolder().string();
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::error_code error;
            const fs::path from(files[i]);
            const bool regular = fs::is_regular_file(from, error);
            if (i > 0 && !regular)
                continue; // a companion file that the program has not made (yet)
            const fs::path to = fs::path(m_folder) / from.filename();
            if (!regular || !fs::copy_file(from, to, error))
                throw EFOpenError(formatMessage("Cannot open file %s", files[i]));
            if (i == 0)
                m_first = to.string();
        }
    } catch (...) {
        std::error_code error;
        fs::remove_all(m_folder, error);
        throw;
    }
}

PrivateCopy::~PrivateCopy()
{
    std::error_code error;
    fs::remove_all(m_folder, error);
}

} // namespace exchange
