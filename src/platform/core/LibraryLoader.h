#pragma once
// How the core loads the library of a class listed in the installation's class file (Automation.h).
// Loading by the platform's rules (a ".dll" name standing for the ".so" of the same base name,
// found beside the calling module or in the installation) belongs to the system floor above the
// core; it installs its loader here when the platform library is loaded (system/Library.cpp), so
// the core never includes the system floor.
#include <functional>
#include <string>

namespace plat {

struct TLibraryLoader {
    // Loads a library by name or path; nullptr with `error` saying why when it cannot.
    std::function<void*(const std::string& name, std::string& error)> Load;
    // The address of an exported entry point; nullptr when the library does not export it.
    std::function<void*(void* library, const std::string& entry)> Entry;
};

void SetLibraryLoader(TLibraryLoader loader);
// The installed loader; raises EOleError when none is (a core used without the system floor).
const TLibraryLoader& InstalledLibraryLoader();

}  // namespace plat
