#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// A fresh folder that is removed again when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable, or removes it when `value` is null, for the object's lifetime.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value);
    ScopedEnvironment(const char* name, const std::filesystem::path& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::string m_saved;
    bool m_wasSet;
};

// Points HOME, the XDG folders and the registry folder at a fresh temporary folder for the
// whole test run, so no test touches the real user's files.
void IsolateHome();

// A text written in UTF-8 in a test's source, in the user's code page: the same bytes on Linux,
// the ANSI code page's bytes on Windows. Bytes that are not UTF-8 are taken as written in the
// user's code page already (Windows-1251 in these tests) and come back unchanged.
std::string UserText(std::string_view utf8);

// A text written in UTF-8 in a test's source, in Windows-1251 (Latin and Cyrillic letters), as
// collections and language files from Russian Windows hold it.
std::string Windows1251(std::string_view utf8);

// The letters of `text` as the program reads them, each lowered by itself, in UTF-8: the slow
// and plain form of what the program's case folding gives.
std::string LowerLetterByLetter(std::string_view text);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace testing_support
