// The platform's floors run one way (docs/floors.md): a file under src/platform/<floor> includes only
// its own floor and those below it. No edge runs backwards; a new one fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// What each floor may include besides itself (xml and net stand on core and system beside the
// class model, and the floors above may use them; remote, the application server's components,
// stands on the widgets beside the presentations).
const std::map<std::string, std::set<std::string>>& Below() {
    static const std::map<std::string, std::set<std::string>> below = {
        {"core", {}},
        {"system", {"core"}},
        {"xml", {"core", "system"}},
        {"net", {"core", "system"}},
        {"classes", {"core", "system"}},
        {"graphics", {"core", "system", "classes"}},
        {"forms", {"core", "system", "classes", "graphics", "xml", "net"}},
        {"widgets", {"core", "system", "classes", "graphics", "forms", "xml", "net"}},
        {"remote", {"core", "system", "classes", "graphics", "forms", "widgets", "xml", "net"}},
        {"headless", {"core", "system", "classes", "graphics", "forms", "widgets", "xml", "net"}},
        {"qt", {"core", "system", "classes", "graphics", "forms", "widgets", "xml", "net"}},
        {"tools", {"core", "system", "classes", "graphics", "forms", "widgets", "remote", "headless", "xml", "net"}},
    };
    return below;
}

TEST(Floors, PlatformIncludesRunDownwards) {
    const fs::path root = fs::path(XQ_SOURCE_DIR) / "src" / "platform";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const std::regex include(R"(^\s*#\s*include\s*"platform/([A-Za-z0-9_]+)/)");
    std::set<std::pair<std::string, std::string>> backward;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& p = entry.path();
        if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
        const std::string rel = fs::relative(p, root).generic_string();
        const std::string floor = rel.substr(0, rel.find('/'));
        auto allowed = Below().find(floor);
        ASSERT_NE(allowed, Below().end()) << "src/platform/" << floor << " is not a documented floor (docs/floors.md)";
        ++files;
        std::ifstream in(p);
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include) && m[1] != floor && !allowed->second.count(m[1]))
                backward.insert({rel, m[1]});
    }
    EXPECT_GT(files, 100) << "the platform's sources were not found";
    for (const auto& edge : backward)
        ADD_FAILURE() << edge.first << " includes the higher floor " << edge.second << ": register from above instead";
}

}  // namespace
