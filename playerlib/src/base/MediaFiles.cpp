// Engine base: folder expansion and shortcuts for media URLs.
#include "MediaFiles.h"

#include <cstring>
#include <set>
#include <utility>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "CodePages.h"
#include "EngineResult.h"
#include "FileTree.h"
#include "MediaUrl.h"

namespace {

typedef std::pair<DWORD, unsigned long long> FolderIdentity;  // volume, file index

// The identity of a folder, so that one reached again through another name (a
// link the file system does not report as one) is not listed twice.
bool IdentifyFolder(const std::wstring& path, FolderIdentity* identity)
{
    HANDLE folder = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(folder, &info) != 0;
    CloseHandle(folder);
    if (!known || (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0))
        return false;
    identity->first = info.dwVolumeSerialNumber;
    identity->second = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

void AppendUrl(const std::string& path, std::vector<std::string>* urls)
{
    uint32_t length = 0;
    char probe[1];
    UrlFromPath(path.c_str(), probe, &length);  // sets the length needed
    std::string url(length, '\0');
    if (UrlFromPath(path.c_str(), &url[0], &length) == kResultOk) {
        url.resize(std::strlen(url.c_str()));
        urls->push_back(url);
    }
}

// The walk is wide: a name the ANSI code page cannot hold came from the ANSI
// walk as "?", so such a song was listed by a path that reaches no file and
// a folder so named was never entered. Each song goes to the player by the
// ANSI path that reaches it (its short form); one that none reaches stays out.
class FolderWalk {
public:
    FolderWalk(std::vector<std::string>* urls, const std::vector<std::string>& patterns)
        : urls_(urls), patterns_(patterns)
    {
    }

    void Walk(const std::wstring& folder)
    {
        FolderIdentity identity;
        if (IdentifyFolder(folder, &identity) && !visited_.insert(identity).second)
            return;

        WIN32_FIND_DATAW found;
        for (const std::string& pattern : patterns_) {
            std::wstring query = folder + L"\\" + WideFromAnsi(pattern.c_str());
            if (query.size() >= MAX_PATH)
                continue;
            HANDLE search = FindFirstFileW(query.c_str(), &found);
            if (search == INVALID_HANDLE_VALUE)
                continue;
            do {
                std::string reachable;
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    ReachableAnsiForm(folder + L"\\" + found.cFileName, &reachable))
                    AppendUrl(reachable, urls_);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }

        if (folder.size() + 2 >= MAX_PATH)  // the listing's "\\*"
            return;
        KovaForEachEntry(folder, [this](const WIN32_FIND_DATAW& entry, const std::wstring& child) {
            // A junction or directory link may point back up the tree.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && child.size() < MAX_PATH)
                Walk(child);
        });
    }

private:
    std::vector<std::string>* urls_;
    const std::vector<std::string>& patterns_;
    std::set<FolderIdentity> visited_;
};

// COM for the calling thread, released only when this call initialised it.
class ComScope {
public:
    ComScope()
    {
        HRESULT result = CoInitialize(nullptr);
        initialised_ = SUCCEEDED(result);
        // A thread already in the multi-threaded apartment can use the link object too.
        usable_ = initialised_ || result == RPC_E_CHANGED_MODE;
    }
    ~ComScope()
    {
        if (initialised_)
            CoUninitialize();
    }
    bool Usable() const { return usable_; }

private:
    bool initialised_;
    bool usable_;
};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (p_)
            p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace

int FindFileUrls(const char* folder, std::vector<std::string>* urls, const std::vector<std::string>* patterns)
{
    if (!folder || !urls || !patterns)
        return kResultBadArgument;
    std::string start = folder;
    while (!start.empty() && (start.back() == '\\' || start.back() == '/'))
        start.pop_back();  // "C:\" is walked as "C:" + "\" + name
    const std::wstring wide = WideFromAnsi(start.c_str());
    if (!wide.empty())
        FolderWalk(urls, *patterns).Walk(wide);
    return kResultOk;
}

bool ResolveShortcut(char* path, size_t size)
{
    if (!path || size == 0)
        return false;
    ComScope com;
    if (!com.Usable())
        return false;

    bool resolved = false;
    {
        ComPtr<IShellLinkA> link;
        ComPtr<IPersistFile> file;
        WCHAR widePath[MAX_PATH];
        char target[MAX_PATH];
        WIN32_FIND_DATAA data;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                       reinterpret_cast<void**>(link.Out()))) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))) &&
            MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) > 0 &&
            SUCCEEDED(file->Load(widePath, STGM_READ)) &&
            SUCCEEDED(link->Resolve(nullptr, SLR_NO_UI | SLR_ANY_MATCH)) &&
            link->GetPath(target, MAX_PATH, &data, 0) == S_OK) {
            size_t length = std::strlen(target);
            if (length > 0 && length < size) {
                std::memcpy(path, target, length + 1);
                resolved = true;
            }
        }
    }
    return resolved;
}
