// render-form FILE.dfm OUT.png [--layout OUT.json] [--library LIB.so]...
//
// Reads a form description, lays the form out with real (Qt) text metrics and writes a PNG of it
// through Qt's offscreen platform; with --layout also every component (those a component owns
// itself too) as JSON: name, class, parent, bounds relative to the parent, visibility, enabled
// state, caption or text. Every class the installation registers is known: the staged class
// libraries (environment, option controls, client modules) are loaded first, then each --library
// (one that cannot be loaded is an error). A description of a registered class with a description
// of its own is read in place of that one (its ancestors' descriptions first). Event handlers in
// the description are left unbound. The outputs appear together or not at all.
//
// Exit status: 0 done, 1 the form could not be read or written, 2 wrong command line.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/VariantJson.h"
#include "platform/forms/DfmReader.h"
#include "platform/forms/Forms.h"
#include "platform/qt/QtWidgetSet.h"
#include "platform/system/ProgramOptions.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

constexpr const char* kVersion = "render-form 1.1";
constexpr const char* kUsage =
    "usage: render-form FILE.dfm OUT.png [--layout OUT.json] [--library LIB.so]...\n"
    "       render-form --help | --version\n"
    "Draws the form a description gives to OUT.png (Qt, offscreen); --layout also writes every\n"
    "component's place as JSON; --library loads a library of further classes first.\n";

int Usage(const std::string& problem) {
    std::cerr << "render-form: " << problem << "\n" << kUsage;
    return 2;
}

// Writes `bytes` to `target` through a new file beside it, so a failed write leaves no half file;
// the caller renames it into place (Commit) or removes it (Discard).
struct TPendingFile {
    fs::path Target, Temp;
    bool Write(const std::string& bytes, std::string& error) {
        Temp = Target;
        Temp += ".tmp-" + std::to_string(::getpid());
        std::ofstream out(Temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out) out.close();
        if (!out) {
            error = "cannot write " + Target.string() + ": " + std::strerror(errno);
            Discard();
            return false;
        }
        return true;
    }
    bool Commit(std::string& error) {
        std::error_code ec;
        fs::rename(Temp, Target, ec);
        if (ec) error = "cannot write " + Target.string() + ": " + ec.message();
        return !ec;
    }
    void Discard() {
        std::error_code ec;
        if (!Temp.empty()) fs::remove(Temp, ec);
    }
};

// The staged installation this program belongs to (bin/..).
fs::path StageFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(".") : exe.parent_path().parent_path();
}

// The staged class libraries (a missing one is simply not built yet: its classes stay unknown),
// then the ones named on the command line, which must load. Answers false with the reason.
bool LoadClassLibraries(const std::vector<std::string>& extra, std::string& error) {
    fs::path stage = StageFolder();
    std::vector<fs::path> staged = {stage / "lib" / "libqmenv.so", stage / "lib" / "libqmcontrols.so"};
    std::error_code ec;
    for (auto& e : fs::directory_iterator(stage / "C_PKG", ec))
        if (e.path().extension() == ".so") staged.push_back(e.path());
    // Kept loaded: the classes a library registered must outlive the form.
    for (auto& lib : staged) {
        if (!fs::exists(lib)) continue;
        if (!dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL))
            std::cerr << "render-form: cannot load " << lib.string() << ": " << dlerror() << "\n";
    }
    for (auto& x : extra) {
        if (!fs::exists(x)) {
            error = "library " + x + " not found";
            return false;
        }
        // A name without a folder would be looked up on the library path instead of this file.
        std::string path = fs::absolute(x).string();
        if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
            const char* why = dlerror();
            error = "cannot load library " + x + ": " + (why ? why : "unknown error");
            return false;
        }
    }
    return true;
}

// Handlers name methods of the form's class, which is not here: leave them unbound.
std::string WithoutHandlers(const std::string& text) {
    static const std::regex handler(R"(^[ \t]*On[A-Za-z0-9_]*[ \t]*=[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\r?$)",
                                    std::regex::multiline);
    return std::regex_replace(text, handler, "");
}

std::string JsonString(const std::string& s) {
    std::string out;
    AppendJsonString(out, s);
    return out;
}

void Describe(TComponent* c, std::vector<std::string>& out) {
    std::ostringstream j;
    j << "{\"name\":" << JsonString(c->Name()) << ",\"class\":" << JsonString(c->ClassName());
    if (auto* ctl = dynamic_cast<TControl*>(c)) {
        j << ",\"parent\":" << (ctl->Parent() ? JsonString(ctl->Parent()->Name()) : std::string("null"));
        j << ",\"left\":" << ctl->Left() << ",\"top\":" << ctl->Top() << ",\"width\":" << ctl->Width()
          << ",\"height\":" << ctl->Height();
        j << ",\"visible\":" << (ctl->Visible() ? "true" : "false") << ",\"enabled\":" << (ctl->Enabled() ? "true" : "false");
        j << ",\"text\":" << JsonString(ctl->Caption());
    } else {
        j << ",\"parent\":null";
    }
    j << "}";
    out.push_back(j.str());
    for (int i = 0; i < c->ComponentCount(); ++i) Describe(c->Components(i), out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output, layout;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (AnswerHelpOrVersion(a, kUsage, kVersion)) return 0;
        if (a == "--layout" || a == "--library") {
            if (i + 1 >= argc) return Usage(a + " needs a file name");
            if (a == "--layout") layout = argv[++i];
            else libraries.push_back(argv[++i]);
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else if (output.empty()) {
            output = a;
        } else {
            return Usage("too many arguments (" + a + ")");
        }
    }
    if (input.empty()) return Usage("no description given");
    if (output.empty()) return Usage("no picture file given");

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << "render-form: cannot read " << input << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::stringstream buf;
    buf << in.rdbuf();

    // Always the offscreen platform: the picture must not depend on a display being there.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EnsureQtRuntimeFolder();
    QApplication app(argc, argv);
    if (!InstallQtWidgetSet()) {
        std::cerr << "render-form: the Qt widgetset could not start\n";
        return 1;
    }
    std::string error;
    if (!LoadClassLibraries(libraries, error)) {
        std::cerr << "render-form: " << error << "\n";
        return 1;
    }

    TCustomForm* form = nullptr;
    try {
        TComponent* root = CreateFromDescription(WithoutHandlers(buf.str()), input, nullptr);
        form = dynamic_cast<TCustomForm*>(root);
        if (!form) {
            std::cerr << "render-form: " << input << " does not describe a form (" << root->ClassName() << ")\n";
            root->Free();
            return 1;
        }
        form->CreateHandlesDeep();
        QImage img = RenderFormImage(*form);
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        if (!img.save(&pngBuffer, "PNG")) {
            std::cerr << "render-form: the picture could not be encoded\n";
            form->Free();
            return 1;
        }
        std::string json;
        if (!layout.empty()) {
            std::vector<std::string> items;
            Describe(form, items);
            json = "[\n";
            for (size_t i = 0; i < items.size(); ++i) json += "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
            json += "]\n";
        }
        form->Free();
        form = nullptr;

        // Both files are written beside their targets first and put in place only when both were
        // written: a failure leaves neither a half file nor one result without the other.
        TPendingFile picture{output, {}}, places{layout, {}};
        bool ok = picture.Write(std::string(png.constData(), static_cast<size_t>(png.size())), error);
        if (ok && !layout.empty()) ok = places.Write(json, error);
        if (ok) ok = picture.Commit(error);
        if (ok && !layout.empty() && !places.Commit(error)) {
            std::error_code ec;
            fs::remove(output, ec);
            ok = false;
        }
        if (!ok) {
            picture.Discard();
            places.Discard();
            std::cerr << "render-form: " << error << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        if (form) form->Free();
        std::cerr << "render-form: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
