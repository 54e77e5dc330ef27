/*
 * Holds one process-wide library loader behind a mutex: SetLibraryLoader replaces it, and
 * InstalledLibraryLoader hands it out, raising EOleError while either of its two functions is
 * empty.
 */
#include "platform/core/LibraryLoader.h"

#include <mutex>

#include "platform/core/Exceptions.h"

namespace plat {

namespace {
struct TLoaderSlot {
    std::mutex Lock;
    TLibraryLoader Loader;
};
TLoaderSlot& Slot() {
    static TLoaderSlot* s = new TLoaderSlot;  // never destroyed: classes may be created at exit
    return *s;
}
}  // namespace

void SetLibraryLoader(TLibraryLoader loader) {
    std::lock_guard<std::mutex> g(Slot().Lock);
    Slot().Loader = std::move(loader);
}

const TLibraryLoader& InstalledLibraryLoader() {
    std::lock_guard<std::mutex> g(Slot().Lock);
    if (!Slot().Loader.Load || !Slot().Loader.Entry)
        throw EOleError("No library loader is installed, so classes listed in the class file cannot be created; "
                        "link the platform library whole (its system part installs the loader)");
    // The returned reference points into the slot and outlives the lock, so a later
    // SetLibraryLoader changes the functions it refers to.
    return Slot().Loader;
}

}  // namespace plat
