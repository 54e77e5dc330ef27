/*
 * Keeps one process-wide list of registered resources behind a mutex. Registration appends,
 * unregistration removes the latest matching entry, and every lookup scans from the end, so the
 * most recent registration of a name is the one found. FindDescriptionForClass goes by the class
 * named at the head of each description's text, not by the resource name.
 */
#include "platform/classes/Resources.h"

#include <algorithm>
#include <mutex>

#include "platform/classes/ClassInfo.h"

namespace plat {

namespace {
struct TResourceTable {
    std::mutex Lock;
    std::vector<TResource> Items;  // later registrations last
};
// A function-local static is built on first use, so registrations that run while a library loads
// find the table already constructed.
TResourceTable& Table() {
    static TResourceTable t;
    return t;
}

// The class of the top object: "object Name: TClass" / "inherited Name: TClass" / "object TClass".
std::string DescriptionClass(const TResource& r) {
    // Only the first 512 bytes are scanned: the header must appear there. A leading UTF-8 byte
    // order mark is skipped.
    std::string text = r.Text().substr(0, std::min<size_t>(r.Size, 512));
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    auto skipBlanks = [&] {
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
    };
    auto word = [&] {
        skipBlanks();
        size_t b = pos;
        while (pos < text.size() && (isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_')) ++pos;
        return text.substr(b, pos - b);
    };
    std::string kw = word();
    // Any other first word, including none at all, gives an empty class name.
    if (!SameName(kw, "object") && !SameName(kw, "inherited") && !SameName(kw, "inline")) return {};
    std::string first = word();
    skipBlanks();
    // "object frmMain: TfrmMain" yields the word after the colon, TfrmMain; "object TfrmMain" has
    // no colon and yields its only word.
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        return word();
    }
    return first;
}
}  // namespace

void RegisterResource(const std::string& module, const std::string& name, TResourceKind kind,
                      const unsigned char* bytes, size_t size) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.Lock);
    t.Items.push_back(TResource{module, name, kind, bytes, size});
}

void UnregisterResource(const std::string& module, const std::string& name, TResourceKind kind) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.Lock);
    for (auto it = t.Items.rbegin(); it != t.Items.rend(); ++it)
        if (it->Module == module && it->Kind == kind && SameName(it->Name, name)) {
            // std::next(it).base() is the forward iterator to the element it points at. Only the
            // latest match is erased, so an earlier registration of the same name becomes visible
            // again.
            t.Items.erase(std::next(it).base());
            return;
        }
}

const TResource* FindResource(const std::string& name, TResourceKind kind) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.Lock);
    for (auto it = t.Items.rbegin(); it != t.Items.rend(); ++it)
        if (it->Kind == kind && SameName(it->Name, name)) return &*it;
    return nullptr;
}

const TResource* FindDescriptionForClass(const std::string& className) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.Lock);
    for (auto it = t.Items.rbegin(); it != t.Items.rend(); ++it)
        if (it->Kind == TResourceKind::Description && SameName(DescriptionClass(*it), className)) return &*it;
    return nullptr;
}

std::vector<std::string> ResourceNames(TResourceKind kind) {
    auto& t = Table();
    std::lock_guard<std::mutex> g(t.Lock);
    std::vector<std::string> names;
    // Names come back in registration order, duplicates included.
    for (auto& r : t.Items)
        if (r.Kind == kind) names.push_back(r.Name);
    return names;
}

}  // namespace plat
