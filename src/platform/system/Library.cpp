/*
 * Loads shared objects on Linux under the Windows library names callers use, through dlopen. A
 * name is mapped to .so and looked up in candidate folders, exactly first and then ignoring case.
 * The folders are the caller's own, then those built from the registry's installation key; last,
 * the name goes to the system loader. Each handle opened here is counted in gHandles, so
 * FreeLibrary releases only handles this file gave out. The latest failure reason is kept per
 * thread for LibraryLoadError, and at start-up the file registers its LoadLibrary and
 * GetProcAddress as the core's loader.
 */
#include "platform/system/Library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/LibraryLoader.h"
#include "platform/core/SysUtils.h"
#include "platform/system/Registry.h"

namespace plat {

namespace {
// The core creates classes listed in the class file through this floor's loading rules.
const bool gLoaderInstalled = [] {
    // The lambda runs during static initialization, so the loader is registered before main; a
    // failed load passes LibraryLoadError's text back through `error`.
    SetLibraryLoader({[](const std::string& name, std::string& error) -> void* {
                          HMODULE h = LoadLibrary(name);
                          if (!h) error = LibraryLoadError();
                          return h;
                      },
                      [](void* library, const std::string& entry) { return GetProcAddress(library, entry); }});
    return true;
}();
}  // namespace

namespace {

// Thread-local, so concurrent loads on different threads never overwrite each other's reason.
thread_local std::string tLastError;

std::mutex gHandlesMutex;
std::map<void*, int> gHandles;  // handles LoadLibrary gave out -> outstanding loads

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

HMODULE Open(const std::string& path) {
    // Clears any older error so the dlerror read after a failure belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps the library's symbols out of the global scope.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        tLastError = e ? e : ("cannot load " + path);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gHandlesMutex);
    // dlopen returns the same handle when a library is loaded again, so the count tracks how many
    // FreeLibrary calls that handle still accepts.
    ++gHandles[h];
    tLastError.clear();
    return h;
}

}  // namespace

std::string LibraryFileName(const std::string& windowsFileName) {
    const std::string name = Slashes(windowsFileName);
    // Example: "C:\x\Foo.DLL" becomes "C:/x/Foo.so".
    if (EndsWithNoCase(name, ".dll")) return name.substr(0, name.size() - 4) + ".so";
    const std::string base = ExtractFileName(name);
    // A base name with no dot gets ".so"; a name with any other extension, such as "Foo.txt" or
    // "libx.so", is kept.
    if (!base.empty() && base.find('.') == std::string::npos) return name + ".so";
    return name;
}

bool IsLibraryFileName(const std::string& fileName) {
    return EndsWithNoCase(fileName, ".dll") || EndsWithNoCase(fileName, ".so");
}

std::string FindModuleFile(const std::string& folder, const std::string& windowsFileName) {
    if (folder.empty() || windowsFileName.empty()) return {};
    const std::string name = ExtractFileName(LibraryFileName(windowsFileName));
    const std::string dir = IncludeTrailingPathDelimiter(Slashes(folder));
    if (IsRegularFile(dir + name)) return dir + name;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // Otherwise the first entry matching ignoring case is taken, in readdir order, which the
        // file system decides.
        if (AnsiSameText(e->d_name, name) && IsRegularFile(dir + e->d_name)) {
            found = dir + e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

bool FileExistsModule(const std::string& folder, const std::string& windowsFileName) {
    return !FindModuleFile(folder, windowsFileName).empty();
}

std::vector<std::string> InstallationLibraryFolders() {
    std::vector<std::string> folders;
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (!reg.OpenKeyReadOnly("Software\\QMB\\Orrery")) return folders;
    for (const char* value : {"ClientPath", "ServerPath"}) {
        const std::string path = Trim(Slashes(reg.ReadString(value)));
        if (path.empty()) continue;
        const std::string base = IncludeTrailingPathDelimiter(path);
        // Example: if ClientPath and ServerPath are both /opt/x, four folders result, because the
        // second set only repeats the first and is dropped.
        for (const std::string& f : {base, base + "C_PKG/", base + "S_PKG/", base + "ext/"}) {
            bool dup = false;
            for (const auto& g : folders) dup = dup || g == f;
            if (!dup) folders.push_back(f);
        }
    }
    return folders;
}

HMODULE LoadLibraryFrom(const std::string& folder, const std::string& fileName) {
    const std::string path = FindModuleFile(folder, fileName);
    if (path.empty()) {
        // The message names the mapped file name and the folder so the caller can see what was
        // looked for.
        tLastError = LibraryFileName(ExtractFileName(Slashes(fileName))) + " is not in " + folder;
        return nullptr;
    }
    return Open(path);
}

__attribute__((noinline)) HMODULE LoadLibrary(const std::string& fileName, const void* caller) {
    // noinline keeps this frame separate, so the return address lies in the caller's code and that
    // module's folder is searched first.
    if (!caller) caller = __builtin_extract_return_addr(__builtin_return_address(0));
    const std::string name = LibraryFileName(Trim(fileName));
    if (name.empty()) {
        tLastError = "no library name given";
        return nullptr;
    }
    if (name.find('/') != std::string::npos) {
        // A path: that file only (its name may differ in case from the one asked for).
        const std::string found = FindModuleFile(ExtractFilePath(name), ExtractFileName(name));
        if (found.empty()) {
            tLastError = name + " does not exist";
            return nullptr;
        }
        return Open(found);
    }
    std::vector<std::string> folders;
    if (const std::string self = GetModuleFileNameOf(caller); !self.empty())
        folders.push_back(ExtractFilePath(self));
    for (const auto& f : InstallationLibraryFolders()) folders.push_back(f);
    std::string problems;
    for (const auto& folder : folders) {
        const std::string path = FindModuleFile(folder, name);
        if (path.empty()) continue;
        if (HMODULE h = Open(path)) return h;
        // A file that exists but fails to load is recorded and the search continues; these
        // problems come before the system loader's own error in the final message.
        problems += (problems.empty() ? "" : "; ") + tLastError;
    }
    // The bare mapped name goes to dlopen's own search, such as LD_LIBRARY_PATH, rpath and the
    // system folders.
    if (HMODULE h = Open(name)) return h;
    if (!problems.empty()) tLastError = problems + "; " + tLastError;
    return nullptr;
}

void* GetProcAddress(HMODULE module, const std::string& name) {
    if (!module) return nullptr;
    // Cleared so a dlerror read after this call reports only this lookup.
    dlerror();
    return ::dlsym(module, name.c_str());
}

bool FreeLibrary(HMODULE module) {
    if (!module) return false;
    {
        std::lock_guard<std::mutex> lock(gHandlesMutex);
        const auto it = gHandles.find(module);
        // A handle not counted here is refused without calling dlclose.
        if (it == gHandles.end()) return false;
        if (--it->second == 0) gHandles.erase(it);
    }
    // The lock is released before dlclose, which may run the library's finalizers.
    return ::dlclose(module) == 0;
}

std::string GetModuleFileNameOf(const void* addressInModule) {
    if (!addressInModule) return {};
    Dl_info info {};
    link_map* map = nullptr;
    // RTLD_DL_LINKMAP makes dladdr1 also return the loader's link_map entry, whose l_name is the
    // path the library was loaded from.
    if (!::dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
        return {};
    std::string path = (map && map->l_name) ? map->l_name : "";
    if (path.empty()) {
        // The main program has no name in the loader's list.
        char buf[PATH_MAX];
        // readlink does not terminate the buffer, so only n bytes are taken; if it fails, dladdr's
        // file name is returned instead.
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return info.dli_fname ? info.dli_fname : "";
        path.assign(buf, static_cast<size_t>(n));
    }
    if (!path.empty() && path[0] != '/') {
        char buf[PATH_MAX];
        // A relative loader path is made absolute; if realpath fails, the relative path is
        // returned.
        if (::realpath(path.c_str(), buf)) path = buf;
    }
    return path;
}

std::string LibraryLoadError() { return tLastError; }

}  // namespace plat
