// Choosing the presentation from the environment, and loading the Qt one from the stage.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/forms/Presentation.h"
#include "platform/widgets/StdCtrls.h"

using namespace plat;

namespace {

// Sets or clears environment variables for one test, restoring them afterwards.
class TEnv {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        fSaved.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~TEnv() {
        for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
            if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
            else unsetenv(it->name.c_str());
        }
    }

private:
    struct TSaved {
        std::string name, value;
        bool had;
    };
    std::vector<TSaved> fSaved;
};

// A listening socket standing for a display server: X display ":N" on its abstract local socket,
// "host:N" on TCP port 6000 + N, or a socket file. Nothing is ever accepted; connecting is all
// that is asked of a display before Qt opens it.
class TFakeDisplay {
public:
    // An X display on the local abstract socket; the number is the first free one from 4000.
    static TFakeDisplay Local() {
        for (int n = 4000 + ::getpid() % 500; n < 6000; ++n) {
            TFakeDisplay d(AF_UNIX);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(addr.sun_path + 1, path.data(), path.size());
            const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (::bind(d.fFd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(d.fFd, 4) == 0) {
                d.fName = ":" + std::to_string(n) + ".0";
                return d;
            }
        }
        throw std::runtime_error("no free local display number");
    }
    // An X display over TCP on the loopback address.
    static TFakeDisplay Tcp() {
        for (int n = 50; n < 500; ++n) {
            TFakeDisplay d(AF_INET);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(6000 + n));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(d.fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(d.fFd, 4) == 0) {
                d.fName = "127.0.0.1:" + std::to_string(n);
                return d;
            }
        }
        throw std::runtime_error("no free TCP display port");
    }
    // A socket file (a Wayland display, or an X display named by its path).
    static TFakeDisplay File(const std::string& path) {
        TFakeDisplay d(AF_UNIX);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        std::filesystem::remove(path);
        if (::bind(d.fFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(d.fFd, 4) != 0)
            throw std::runtime_error("cannot listen on " + path);
        d.fName = path;
        d.fFile = path;
        return d;
    }
    TFakeDisplay(TFakeDisplay&& o) noexcept : fFd(o.fFd), fName(std::move(o.fName)), fFile(std::move(o.fFile)) { o.fFd = -1; }
    ~TFakeDisplay() {
        if (fFd >= 0) ::close(fFd);
        if (!fFile.empty()) std::filesystem::remove(fFile);
    }
    const std::string& Name() const { return fName; }

private:
    explicit TFakeDisplay(int family) : fFd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    int fFd;
    std::string fName, fFile;
};

struct TChoiceCase {
    const char* name;
    const char* presentation;  // XQ_PRESENTATION
    const char* platform;      // QT_QPA_PLATFORM
    const char* display;       // DISPLAY
    TPresentationKind expected;
};
class ChoiceTest : public ::testing::TestWithParam<TChoiceCase> {};

TEST_P(ChoiceTest, FollowsTheEnvironment) {
    const auto& c = GetParam();
    TEnv env;
    env.Set("XQ_PRESENTATION", c.presentation);
    env.Set("QT_QPA_PLATFORM", c.platform);
    // "@live" is a display that answers; any other name answers nobody here.
    const TFakeDisplay live = TFakeDisplay::Local();
    const bool isLive = c.display && std::string(c.display) == "@live";
    env.Set("DISPLAY", isLive ? live.Name().c_str() : c.display);
    env.Set("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(ChoosePresentation(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ChoiceTest,
    ::testing::Values(TChoiceCase{"Nothing", nullptr, nullptr, nullptr, TPresentationKind::Headless},
                      TChoiceCase{"Display", nullptr, nullptr, "@live", TPresentationKind::Qt},
                      TChoiceCase{"DisplayThatDoesNotAnswer", nullptr, nullptr, ":5999", TPresentationKind::Headless},
                      TChoiceCase{"DisplayNameWithoutNumber", nullptr, nullptr, "nonsense", TPresentationKind::Headless},
                      TChoiceCase{"Offscreen", nullptr, "offscreen", nullptr, TPresentationKind::Qt},
                      TChoiceCase{"AskedHeadlessDespiteDisplay", "headless", "offscreen", ":0",
                                  TPresentationKind::Headless},
                      TChoiceCase{"AskedQtWithoutDisplay", "Qt", nullptr, nullptr, TPresentationKind::Qt},
                      TChoiceCase{"AutoIsLikeUnset", "auto", nullptr, nullptr, TPresentationKind::Headless}),
    [](const auto& info) { return std::string(info.param.name); });

// Every way a display is named is tried the way its server listens.
TEST(Presentation, ADisplayCountsWhenItAnswers) {
    TEnv env;
    env.Set("WAYLAND_DISPLAY", nullptr);
    const TFakeDisplay local = TFakeDisplay::Local();
    const TFakeDisplay tcp = TFakeDisplay::Tcp();
    const std::string folder = ::testing::TempDir() + "xq-display-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const TFakeDisplay file = TFakeDisplay::File(folder + "/wayland-7");
    const std::string number = local.Name().substr(1, local.Name().find('.') - 1);
    struct TCase {
        std::string Display;
        bool Answers;
    };
    const TCase cases[] = {
        {local.Name(), true}, {"unix:" + number, true}, {tcp.Name(), true}, {file.Name() + ":0", true},
        {"127.0.0.1:" + std::to_string(std::stoi(tcp.Name().substr(10)) + 1), false}, {folder + "/none:0", false}, {"", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Display);
        env.Set("DISPLAY", c.Display.c_str());
        EXPECT_EQ(DisplayReachable(), c.Answers);
        EXPECT_EQ(DisplayNamed(), !c.Display.empty());
    }
    // A Wayland display is its socket in the runtime folder (or a path of its own).
    env.Set("DISPLAY", nullptr);
    env.Set("XDG_RUNTIME_DIR", folder.c_str());
    env.Set("WAYLAND_DISPLAY", "wayland-7");
    EXPECT_TRUE(DisplayReachable());
    env.Set("WAYLAND_DISPLAY", "wayland-8");
    EXPECT_FALSE(DisplayReachable());
    env.Set("WAYLAND_DISPLAY", file.Name().c_str());
    EXPECT_TRUE(DisplayReachable());
    std::filesystem::remove_all(folder);
}

TEST(Presentation, AMissingLibraryLeavesTheHeadlessWidgetsetAndSaysWhy) {
    std::string error;
    EXPECT_EQ(InstallPresentation(TPresentationKind::Qt, &error, "/nonexistent"), TPresentationKind::Headless);
    EXPECT_NE(error.find("libplatform-qt.so"), std::string::npos) << error;
    EXPECT_EQ(WidgetSet().Name(), "headless");
}

// Last in this program: the Qt widgetset stays installed once loaded.
TEST(Presentation, QtIsLoadedFromTheStageAndServesExistingForms) {
    auto* form = CreateObject<TForm>(nullptr, 0);
    auto* edit = CreateObject<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(8, 8, 100, 20);
    form->Show();  // peers made by the headless widgetset
    const char* env = std::getenv("XQ_STAGE");  // else this build's stage, for runs by hand
    const std::string stage = env && *env ? env : XQ_STAGE_DIR;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // never a real display in tests
    std::string error;
    ASSERT_EQ(InstallPresentation(TPresentationKind::Qt, &error, std::string(stage) + "/lib"), TPresentationKind::Qt)
        << error;
    EXPECT_EQ(WidgetSet().Name(), "qt");
    // Asking again keeps it.
    EXPECT_EQ(InstallPresentation(TPresentationKind::Qt, &error, std::string(stage) + "/lib"), TPresentationKind::Qt);
    // The form goes on working with the new presentation: focus and typing still reach the model.
    edit->SetFocus();
    TypeText("ok");
    EXPECT_EQ(edit->Text(), "ok");
    EXPECT_NE(edit->Peer(), nullptr);
    // Real metrics now, not the headless formula (7 pixels for "A" at 13).
    TFont f;
    f.SetHeight(-13);
    EXPECT_EQ(WidgetSet().TextHeight(f, "A") != 13 || WidgetSet().TextWidth(f, "A") != 7, true);
    form->Free();
}

}  // namespace
