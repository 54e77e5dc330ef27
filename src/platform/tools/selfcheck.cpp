// platform-selfcheck: shows what the platform layer makes of this machine and the staged
// installation, so a person can see at a glance that the pieces built so far work together.
// Exit status 0 when every check passed, 1 otherwise, 2 for a wrong command line.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/core/VariantJson.h"
#include "platform/system/CodePage.h"
#include "platform/system/Library.h"
#include "platform/system/SysInfo.h"
#include "platform/system/ProgramOptions.h"

using namespace plat;

namespace {

// Counts the checks that printed FAIL. Check adds to it, and the closing summary and the exit
// status of main are both taken from it.
int failures = 0;

constexpr const char* kVersion = "platform-selfcheck 1.1";
constexpr const char* kUsage =
    "usage: platform-selfcheck [STAGE]\n"
    "       platform-selfcheck --help | --version\n"
    "Checks the platform layer on this machine and the staged installation STAGE (default: the\n"
    "installation this program belongs to).\n";

// Prints one line per check with the name padded to 34 columns so the details line up. A failing
// check adds one to failures, which turns the exit status into 1.
void Check(const char* what, bool ok, const std::string& detail) {
    std::printf("  [%s] %-34s %s\n", ok ? " ok " : "FAIL", what, detail.c_str());
    if (!ok) ++failures;
}

// The conversion library is loaded by its Windows file name, as the module does.
void CheckConversionLibrary(const std::string& stage) {
    // The library is looked for in the ext folder of the stage. If it cannot be loaded, the
    // loader's own error text is reported and no function is looked up.
    HMODULE lib = LoadLibraryFrom(stage + "/ext", "Radorudavu.dll");
    if (!lib) {
        Check("conversion library", false, "Radorudavu.dll not loadable: " + LibraryLoadError());
        return;
    }
    using TConvert = const char* (*)(const char*);
    // If the export is missing, toBig5 stays null and nothing is called. result then stays empty
    // and the check fails with "no answer".
    auto toBig5 = reinterpret_cast<TConvert>(GetProcAddress(lib, "GBtoBIG5"));
    const char* out = toBig5 ? toBig5("费用预算") : nullptr;
    std::string result = out ? out : "";
    Check("GB -> BIG5 (费用预算)", result == "費用預算", result.empty() ? "no answer" : result);
    // result already holds its own std::string copy of the answer, so the library can be freed
    // after the check.
    FreeLibrary(lib);
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = GetModuleFileNameOf(reinterpret_cast<const void*>(&main));
    std::string stage = ExtractFilePath(ExcludeTrailingPathDelimiter(ExtractFilePath(self)));
    stage = ExcludeTrailingPathDelimiter(stage);
    bool stageGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --help and --version end the program with status 0 wherever they stand, even after a
        // stage argument.
        if (AnswerHelpOrVersion(a, kUsage, kVersion)) return 0;
        // An argument longer than one character that starts with '-' is an unknown option, so a
        // lone "-" is taken as a stage. A second stage argument is rejected with status 2.
        if ((a.size() > 1 && a[0] == '-') || stageGiven) {
            std::cerr << "platform-selfcheck: " << (stageGiven ? "too many arguments (" + a + ")" : "unknown option " + a)
                      << "\n" << kUsage;
            return 2;
        }
        // The trailing delimiter is removed so that stage + "/ext" has exactly one separator.
        stage = ExcludeTrailingPathDelimiter(a);
        stageGiven = true;
    }

    std::printf("Platform self-check of the staged installation %s\n", stage.c_str());
    std::printf("  computer %s, user %s, system %s, code page %s, temp %s\n", GetComputerName().c_str(),
                GetUserName().c_str(), GetOSVersion().c_str(), GetSystemCodePage().c_str(),
                GetTempPath().c_str());

    try {
        // The request nests an array of text, wide text and a date, an array of integer, double
        // and boolean, and a Null. Equality after decoding shows that every kind survived the JSON
        // trip. An exception thrown by either conversion is counted as a failure, with its message
        // as the detail.
        Variant request = VarArrayCreate({0, 2});
        request[0] = VarArrayOf({Variant("U001"), Variant::Wide("费用预算"), Variant::Date(EncodeDate(2024, 3, 5))});
        request[1] = VarArrayOf({Variant(1), Variant(2.5), Variant(true)});
        request[2] = Variant::Null();
        std::string json = VariantToJson(request);
        Check("Variant JSON round trip", VariantFromJson(json) == request, json);
    } catch (const Exception& e) {
        Check("Variant JSON round trip", false, e.Message());
    }
    // The check expects 8 bytes for these four characters in code page 936, that is, two bytes
    // each.
    Check("byte length of 费用预算 in 936", CodePageByteLength("费用预算", 936) == 8,
          std::to_string(CodePageByteLength("费用预算", 936)));
    Check("BIG5 round trip", CodePageToUtf8(Utf8ToCodePage("費用預算", 950), 950) == "費用預算", "費用預算");
    CheckConversionLibrary(stage);

    // failures is passed even to the format without %d; printf ignores the extra argument.
    std::printf(failures ? "%d check(s) failed.\n" : "All checks passed.\n", failures);
    return failures ? 1 : 0;
}
