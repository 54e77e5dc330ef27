// render-form: a description drawn to PNG through the offscreen platform, and its layout as JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "platform/graphics/Bitmap.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// The stage this test was built with, unless XQ_STAGE names another (runs by hand need neither).
std::string Stage() {
    const char* v = std::getenv("XQ_STAGE");
    return v && *v ? v : XQ_STAGE_DIR;
}

class RenderForm : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("render-form-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The program's exit status; its output in out.txt and err.txt. No XDG_RUNTIME_DIR, as in a
    // service or a container: the program makes its own.
    int Run(const std::string& args) {
        std::string cmd = "env -u XDG_RUNTIME_DIR " + Stage() + "/bin/render-form " + args + " >" +
                          (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Sample() { return std::string(XQ_SOURCE_DIR) + "/tests/qt/fixtures/Sample.dfm"; }
    fs::path dir;
};

TEST_F(RenderForm, WritesAPictureOfTheFormWithItsControls) {
    fs::path png = dir / "sample.png";
    ASSERT_EQ(Run(Sample() + " " + png.string()), 0) << Read(dir / "err.txt");
    TBitmap bmp;
    bmp.LoadFromFile(png.string());
    // The form's outer size, as described.
    EXPECT_EQ(bmp.Width(), 480);
    EXPECT_EQ(bmp.Height(), 330);
    std::set<TColor> colours;
    for (int y = 0; y < bmp.Height(); y += 2)
        for (int x = 0; x < bmp.Width(); x += 2) colours.insert(bmp.Pixel(x, y));
    EXPECT_GT(colours.size(), 10u) << "not a blank picture";
    // Inside the name edit (client origin 4, 23 + edit at 100, 16): a light field with dark text.
    int light = 0, dark = 0;
    for (int y = 23 + 17; y < 23 + 35; ++y)
        for (int x = 4 + 101; x < 4 + 140; ++x) {
            TColor c = bmp.Pixel(x, y);
            int sum = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            if (sum > 700) ++light;
            if (sum < 200) ++dark;
        }
    EXPECT_GT(light, 100);
    EXPECT_GT(dark, 5) << "the edit's text \"ABC\" is drawn";
}

TEST_F(RenderForm, WritesTheLayoutOfEveryComponent) {
    fs::path png = dir / "sample.png", json = dir / "sample.json";
    ASSERT_EQ(Run(Sample() + " " + png.string() + " --layout " + json.string()), 0) << Read(dir / "err.txt");
    std::string j = Read(json);
    for (const char* expected :
         {R"("name":"frmSample","class":"TForm","parent":null,"left":100,"top":80,"width":480,"height":330)",
          R"("name":"edtName","class":"TEdit","parent":"frmSample","left":100,"top":16,"width":200,"height":20,"visible":true,"enabled":true,"text":"ABC")",
          R"("name":"btnCancel","class":"TButton","parent":"frmSample","left":380,"top":260,"width":75,"height":25)",
          R"("name":"lvItems","class":"TListView","parent":"tsGeneral","left":4,"top":4,"width":300,"height":80)",
          R"("name":"tsMore","class":"TTabSheet","parent":"pgcMain")",
          R"("name":"medDate","class":"TMaskEdit")",
          R"("text":"&Name 名称")"})
        EXPECT_NE(j.find(expected), std::string::npos) << expected << "\n" << j;
}

// The command line, the errors and what is left behind, as a table: {dir} is the test's folder,
// {sample} the sample description. Every failure leaves no picture and no half file.
struct TRunCase {
    const char* name;
    const char* args;
    int status;
    const char* out;  // expected in standard output ("" = nothing in particular)
    const char* err;  // expected in standard error
};
class RenderFormRuns : public RenderForm, public ::testing::WithParamInterface<TRunCase> {};

TEST_P(RenderFormRuns, ExitStatusAndMessage) {
    std::ofstream(dir / "broken.dfm") << "object F: TForm\n  Width = \n";
    std::ofstream(dir / "menu.dfm") << "object mnu: TMainMenu\nend\n";
    std::string args = GetParam().args;
    for (size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir.string());
    for (size_t at; (at = args.find("{sample}")) != std::string::npos;) args.replace(at, 8, Sample());
    EXPECT_EQ(Run(args), GetParam().status);
    const std::string out = Read(dir / "out.txt"), err = Read(dir / "err.txt");
    EXPECT_NE(out.find(GetParam().out), std::string::npos) << out;
    EXPECT_NE(err.find(GetParam().err), std::string::npos) << err;
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
    if (GetParam().status != 0) {
        EXPECT_FALSE(fs::exists(dir / "out.png"));
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    } else {
        EXPECT_TRUE(err.empty()) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFormRuns,
    ::testing::Values(
        TRunCase{"Help", "--help", 0, "usage: render-form FILE.dfm OUT.png", ""},
        TRunCase{"HelpAmongOthers", "{sample} --help", 0, "usage: render-form", ""},
        TRunCase{"Version", "--version", 0, "render-form 1.1", ""},
        TRunCase{"UnknownOption", "--frobnicate {sample} {dir}/out.png", 2, "", "unknown option --frobnicate"},
        TRunCase{"NoArguments", "", 2, "", "no description given"},
        TRunCase{"NoOutput", "{dir}/broken.dfm", 2, "", "no picture file given"},
        TRunCase{"TooMany", "{sample} {dir}/out.png {dir}/third", 2, "", "too many arguments"},
        TRunCase{"LayoutWithoutName", "{sample} {dir}/out.png --layout", 2, "", "--layout needs a file name"},
        TRunCase{"MissingFile", "{dir}/missing.dfm {dir}/out.png", 1, "", "cannot read"},
        TRunCase{"BrokenDescription", "{dir}/broken.dfm {dir}/out.png", 1, "", "Error reading form description"},
        TRunCase{"NotAForm", "{dir}/menu.dfm {dir}/out.png", 1, "", "does not describe a form"},
        TRunCase{"MissingLibrary", "{sample} {dir}/out.png --library {dir}/none.so", 1, "", "none.so not found"},
        TRunCase{"NotALibrary", "{sample} {dir}/out.png --library {dir}/broken.dfm", 1, "", "cannot load library"},
        TRunCase{"UnwritableLayout", "{sample} {dir}/out.png --layout {dir}/no/such/folder/out.json", 1, "",
                 "cannot write"},
        TRunCase{"UnwritablePicture", "{sample} {dir}/no/such/folder/out.png", 1, "", "cannot write"},
        TRunCase{"Renders", "{sample} {dir}/ok.png", 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A description of a registered class with one of its own (the localised base form of the
// environment library) is read once, in place of the embedded one.
TEST_F(RenderForm, RegisteredFormClassRendersItsOwnDescriptionOnce) {
    fs::path png = dir / "qm.png", json = dir / "qm.json";
    ASSERT_EQ(Run(std::string(XQ_SOURCE_DIR) + "/src/environment/QMForm.dfm " + png.string() + " --layout " +
                  json.string()),
              0)
        << Read(dir / "err.txt");
    std::string j = Read(json);
    EXPECT_NE(j.find(R"("name":"QMForm","class":"TQMForm")"), std::string::npos) << j;
    for (const char* part : {R"("name":"QmConverter")", R"("name":"LangController")"}) {
        size_t first = j.find(part);
        EXPECT_NE(first, std::string::npos) << part;
        EXPECT_EQ(j.find(part, first + 1), std::string::npos) << part << " twice";
    }
    EXPECT_TRUE(fs::exists(png));
}

// What a form designer writes beside the published properties is read.
TEST_F(RenderForm, DescriptionWithEveryDesignerPropertyRenders) {
    fs::path png = dir / "designer.png", json = dir / "designer.json";
    ASSERT_EQ(Run(std::string(XQ_SOURCE_DIR) + "/tests/qt/fixtures/Designer.dfm " + png.string() + " --layout " +
                  json.string()),
              0)
        << Read(dir / "err.txt");
    std::string j = Read(json);
    EXPECT_NE(j.find(R"("name":"edName","class":"TEdit","parent":"frmDesigner","left":16,"top":8,"width":121)"),
              std::string::npos)
        << j;
    EXPECT_NE(j.find(R"("name":"imlGlyphs","class":"TImageList")"), std::string::npos) << j;
}

// The option form's scheme bar shows the pictures of its image list on its flat buttons: each
// button holds the colours of its own icon (save, open, delete, view styles).
TEST_F(RenderForm, TheSchemeBarOfTheOptionFormShowsItsIcons) {
    fs::path png = dir / "basegene.png";
    ASSERT_EQ(Run(std::string(XQ_SOURCE_DIR) + "/src/optionform/BaseGene.dfm " + png.string()), 0)
        << Read(dir / "err.txt");
    TBitmap bmp;
    bmp.LoadFromFile(png.string());
    // The client area starts at 4, 23 of the picture; the bar lies at 0, 21 of the scheme panel,
    // which fills the left of the client area; buttons 25 wide, the drop-down one 39.
    struct TButtonCase {
        const char* name;
        int left, width;
        TColor icon;
    };
    for (auto [name, left, width, icon] : {TButtonCase{"btnInsert", 0, 25, RGB(40, 90, 200)},
                                           TButtonCase{"btnOpen", 25, 25, RGB(255, 220, 80)},
                                           TButtonCase{"btnDelete", 50, 25, RGB(210, 30, 30)},
                                           TButtonCase{"ToolButton1", 75, 39, RGB(120, 170, 240)}}) {
        int count = 0;
        for (int y = 23 + 21; y < 23 + 21 + 24; ++y)
            for (int x = 4 + left; x < 4 + left + width; ++x)
                if (bmp.Pixel(x, y) == icon) ++count;
        EXPECT_GT(count, 20) << name;
    }
}

}  // namespace
