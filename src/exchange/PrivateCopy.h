#pragma once

#include <string>
#include <vector>

namespace exchange {

// A folder of our own under the system's temporary folder, readable by the user alone, that
// holds copies of files which another program keeps open and locked. The folder and what it
// holds go when the object goes.
class PrivateCopy
{
public:
    // Copies each of `files` that exists into a new private folder, under its own name. Raises
    // EFOpenError "Cannot open file %s" naming the first file when it cannot be copied, and
    // EFCreateError when no private folder can be made.
    explicit PrivateCopy(const std::vector<std::string>& files);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // The copy of the first file.
    const std::string& path() const { return m_first; }

private:
    std::string m_folder;
    std::string m_first;
};

} // namespace exchange
