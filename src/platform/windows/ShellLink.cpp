#include "platform/ShellLink.h"

#include "platform/Errors.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include <vector>

// Shell links through the system's shell link object and its IShellLinkA and IPersistFile
// interfaces; COM is started for the call when this thread has not started it yet.
namespace platform {
namespace {

std::string systemText(HRESULT result)
{
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message =
        length ? std::string(text, length) : "error " + std::to_string(static_cast<unsigned long>(result));
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The file name in UTF-16, converted from the ANSI code page as the system's own routines do.
std::wstring wideName(const std::string& name)
{
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
    return wide;
}

class ComForThisCall
{
public:
    // S_FALSE: started already on this thread, which still wants a matching end.
    ComForThisCall() : m_started(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComForThisCall()
    {
        if (m_started)
            ::CoUninitialize();
    }
    ComForThisCall(const ComForThisCall&) = delete;
    ComForThisCall& operator=(const ComForThisCall&) = delete;

private:
    bool m_started;
};

template <typename Interface> class Held
{
public:
    Held() = default;
    ~Held()
    {
        if (m_pointer)
            m_pointer->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface* operator->() const { return m_pointer; }
    void** out() { return reinterpret_cast<void**>(&m_pointer); }

private:
    Interface* m_pointer = nullptr;
};

} // namespace

std::string ShellLinkFile(const std::string& linkPath)
{
    return linkPath;
}

bool CreateShellLink(const std::string& linkPath, const std::string& target, const std::string& description,
                     const std::string& iconPath, int iconIndex)
{
    if (!ShellLinkPathHasFolder(linkPath) || target.empty())
        return false;
    const ComForThisCall com;
    Held<IShellLinkA> link;
    HRESULT result =
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.out());
    Held<IPersistFile> file;
    if (SUCCEEDED(result))
        result = link->QueryInterface(IID_IPersistFile, file.out());
    if (FAILED(result))
        throw EPelvorError(systemText(result));
    link->SetIconLocation(iconPath.c_str(), iconIndex);
    link->SetArguments("");
    link->SetDescription(description.c_str());
    link->SetPath(target.c_str());
    return SUCCEEDED(file->Save(wideName(linkPath).c_str(), FALSE));
}

bool DeleteShellLink(const std::string& linkPath)
{
    return ShellLinkPathHasFolder(linkPath) && ::DeleteFileA(linkPath.c_str()) != 0;
}

} // namespace platform
