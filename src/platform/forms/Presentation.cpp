/*
 * Decides whether forms are shown through Qt or stay headless, and installs the Qt widgetset from
 * a shared library staged beside this one. ChoosePresentation honours XQ_PRESENTATION first, then
 * picks Qt when QT_QPA_PLATFORM is set or a display answers. The display checks read
 * WAYLAND_DISPLAY and DISPLAY and really try to connect to the named socket or TCP port.
 * InstallPresentation loads libplatform-qt.so, looks up its entry and calls it; on any failure it
 * answers Headless and, when asked, fills the error string.
 */
#include "platform/forms/Presentation.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/forms/WidgetSet.h"

namespace plat {

namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Only ASCII letters change, so "QT", "Qt" and "qt" all match the same choice.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether something accepts a connection on the local socket `path` (abstract: in Linux's
// abstract name space).
bool UnixSocketAnswers(const std::string& path, bool abstract) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // An abstract name begins with a NUL byte in sun_path, so the name is copied one byte in; the
    // size check keeps room for that byte or, for a path, the terminating NUL that the zeroed addr
    // supplies.
    const size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    // An abstract name is counted exactly, with no terminator, while a filesystem path includes
    // its trailing NUL.
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    ::close(fd);
    return ok;
}

// Whether host:port accepts a TCP connection within a second.
bool TcpPortAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        // Non-blocking, so connect can return EINPROGRESS; poll then waits up to 1000 ms for
        // writability, and SO_ERROR tells whether the connect succeeded. Each resolved address is
        // tried until one answers.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            ok = ::poll(&p, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

// An X display name: [host]:number[.screen], "unix:number", or a socket path followed by
// ":number".
bool XDisplayAnswers(const std::string& display) {
    // The last colon splits host from number, so an IPv6 host keeps its own colons: "[::1]:0"
    // gives host "[::1]" and number "0".
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = display.substr(0, colon);
    // A host starting with '/' is the socket path itself.
    if (!host.empty() && host[0] == '/') return UnixSocketAnswers(host, false);
    const std::string rest = display.substr(colon + 1);
    // A trailing ".screen" is dropped: "localhost:10.0" gives number "10" and port 6010.
    const size_t digits = rest.find_first_not_of("0123456789");
    const std::string number = rest.substr(0, digits);
    // At most four digits, which also keeps std::stoi below in range.
    if (number.empty() || number.size() > 4) return false;
    // An empty host, "unix" or a path ending in "/unix" means the local server, whose socket is
    // tried in the abstract name space first and then as a file.
    if (host.empty() || host == "unix" || (host.size() > 5 && host.compare(host.size() - 5, 5, "/unix") == 0)) {
        const std::string socket = "/tmp/.X11-unix/X" + number;
        return UnixSocketAnswers(socket, true) || UnixSocketAnswers(socket, false);
    }
    // Brackets around an IPv6 literal are removed before getaddrinfo.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return TcpPortAnswers(host, 6000 + std::stoi(number));
}

bool WaylandDisplayAnswers(const std::string& name) {
    // An absolute name is used as is; otherwise it lies in XDG_RUNTIME_DIR, and without that
    // variable nothing answers.
    if (!name.empty() && name[0] == '/') return UnixSocketAnswers(name, false);
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    return !runtime.empty() && UnixSocketAnswers(runtime + "/" + name, false);
}

bool HasDisplay() { return DisplayReachable(); }

// The folder this library was loaded from: libplatform-qt.so is staged beside it.
std::string OwnFolder() {
    Dl_info info{};
    // The address of a function in this library gives the loaded file's path; failure yields an
    // empty folder, and a path without a slash yields ".".
    if (dladdr(reinterpret_cast<void*>(&ChoosePresentation), &info) == 0 || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
}  // namespace

bool DisplayNamed() { return !Env("DISPLAY").empty() || !Env("WAYLAND_DISPLAY").empty(); }

bool DisplayReachable() {
    const std::string wayland = Env("WAYLAND_DISPLAY"), x = Env("DISPLAY");
    // Wayland is checked first; either display answering is enough.
    return (!wayland.empty() && WaylandDisplayAnswers(wayland)) || (!x.empty() && XDisplayAnswers(x));
}

const char* PresentationName(TPresentationKind kind) { return kind == TPresentationKind::Qt ? "qt" : "headless"; }

TPresentationKind ChoosePresentation() {
    std::string asked = Lower(Env("XQ_PRESENTATION"));
    if (asked == "headless") return TPresentationKind::Headless;
    if (asked == "qt") return TPresentationKind::Qt;
    // A QT_QPA_PLATFORM setting chooses Qt even without a reachable display.
    if (!Env("QT_QPA_PLATFORM").empty() || HasDisplay()) return TPresentationKind::Qt;
    return TPresentationKind::Headless;
}

TPresentationKind InstallPresentation() { return InstallPresentation(ChoosePresentation()); }

TPresentationKind InstallPresentation(TPresentationKind kind, std::string* error, const std::string& libraryFolder) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return TPresentationKind::Headless;
    };
    if (kind == TPresentationKind::Headless) {
        if (WidgetSet().Name() != "headless") return fail("another presentation is already installed");
        return TPresentationKind::Headless;
    }
    // Qt is already installed, so nothing is loaded again.
    if (WidgetSet().Name() == "qt") return TPresentationKind::Qt;
    // Qt aborts the process when its platform cannot start; without a screen use offscreen.
    if (Env("QT_QPA_PLATFORM").empty() && !HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string folder = libraryFolder.empty() ? OwnFolder() : libraryFolder;
    // With no folder the bare file name is passed, which dlopen looks up through the library
    // search path.
    std::string path = (folder.empty() ? std::string() : folder + "/") + "libplatform-qt.so";
    // Kept loaded for the life of the process: the widgetset's code lives there.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        const char* e = dlerror();
        return fail(std::string("cannot load ") + path + ": " + (e ? e : "unknown error"));
    }
    auto entry = reinterpret_cast<TQtWidgetSetEntry>(dlsym(lib, QtWidgetSetEntryName));
    if (!entry) return fail(path + " has no entry " + QtWidgetSetEntryName);
    // The entry reports startup failure by returning false; the caller then stays headless.
    if (!entry()) return fail("the Qt widgetset could not start");
    return TPresentationKind::Qt;
}

}  // namespace plat
