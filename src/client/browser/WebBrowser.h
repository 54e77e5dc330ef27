#pragma once
// The browser automation object of the client installation, registered in the class file as
// "InternetExplorer.Application" (the name the report forms create it by): properties Visible,
// Left, Top, Width, Height, MenuBar, AddressBar, ToolBar, StatusBar, LocationURL; methods
// Navigate(url) and Quit.
//
// Navigate on a visible object (or making an object visible after Navigate) starts a browser:
// a Chromium-family browser as an application window (no menu, address or tool bar) at the
// requested place and size, else Firefox in a new window of that size (its bars hidden through a
// small private profile; Firefox places the window itself). Without any browser Navigate raises,
// so a caller can fall back to the desktop's default handler. Once started, the window belongs to
// the browser: later property writes do not move it.
//
// The browser is looked for as $XQ_BROWSER (a program path or name; a name containing "firefox"
// is driven as Firefox, any other as Chromium), else chromium, chromium-browser, google-chrome,
// google-chrome-stable, then firefox, firefox-esr on the PATH. It is started detached through the
// shell's "open" verb (platform/system/Shell.h), so a shell hook sees the command.
#include <string>
#include <vector>

#include "platform/core/Automation.h"

namespace xqbrowser {

enum class TBrowserKind { Chromium, Firefox };

struct TBrowserWindow {
    int Left = 0, Top = 0, Width = 1024, Height = 720;
    bool MenuBar = true, AddressBar = true, ToolBar = true;
    bool Bars() const { return MenuBar || AddressBar || ToolBar; }
};

struct TBrowserProgram {
    std::string Path;  // full path of the program
    TBrowserKind Kind = TBrowserKind::Chromium;
};

// The browser to use; false when none is installed.
bool FindBrowser(TBrowserProgram& program);
// The arguments (without the program) that open `url` in a window as described. `profileDir` is
// the private Firefox profile for a window without bars (ignored otherwise).
std::vector<std::string> BrowserArguments(TBrowserKind kind, const std::string& url, const TBrowserWindow& window,
                                          const std::string& profileDir);
// Creates (once) the private Firefox profile that hides the bars; answers its folder.
std::string PrepareFirefoxProfile();

class TWebBrowserApplication : public plat::TDispatchObject {
public:
    TWebBrowserApplication();

    const TBrowserWindow& Window() const { return fWindow; }
    const std::string& LocationURL() const { return fUrl; }

private:
    void Launch();
    TBrowserWindow fWindow;
    bool fVisible = false;
    bool fStatusBar = true;
    std::string fUrl;
    bool fPending = false;  // a Navigate waits for Visible
};

}  // namespace xqbrowser
