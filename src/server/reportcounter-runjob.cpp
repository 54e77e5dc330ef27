// reportcounter-runjob --module PATH --params FILE --messages FILE
// Runs one job run of a report's server module for the application server's scheduler, in a
// process of its own: loads the module, creates its controller (GetSvrController), runs it with
// the job parameters read from FILE (canonical JSON), writes the module's messages (and the
// failure, if any) to the messages file, frees the controller. Exit status 0 when the run
// succeeded, 1 when the module raised, 2 for a wrong command line, 3 when the module cannot be
// used. Not meant to be run by hand.
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "controller/SvrController.h"
#include "platform/core/VariantJson.h"

namespace {

void WriteMessages(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module, params, messages;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--module") module = argv[i + 1];
        else if (a == "--params") params = argv[i + 1];
        else if (a == "--messages") messages = argv[i + 1];
    }
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "--version")) {
        std::cout << "reportcounter-runjob 1.1: runs one job of a report module for reportcounter-server\n"
                     "usage: reportcounter-runjob --module PATH --params FILE --messages FILE\n";
        return 0;
    }
    if (module.empty() || params.empty() || messages.empty()) {
        std::cerr << "reportcounter-runjob: give --module PATH --params FILE --messages FILE\n";
        return 2;
    }
    plat::Variant jobParams;
    try {
        std::ifstream in(params, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        jobParams = plat::VariantFromJson(text.str());
    } catch (const std::exception& e) {
        WriteMessages(messages, std::string("the job parameters cannot be read: ") + e.what());
        return 3;
    }
    void* lib = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        WriteMessages(messages, std::string("the report module cannot be loaded: ") + ::dlerror());
        return 3;
    }
    auto get = reinterpret_cast<qm::TGetSvrControllerProc>(::dlsym(lib, qm::GetSvrControllerName));
    if (!get) {
        WriteMessages(messages, "the report module " + module + " does not export GetSvrController");
        return 3;
    }
    std::unique_ptr<qm::TSvrController> controller(get());
    if (!controller) {
        WriteMessages(messages, "the report module's GetSvrController answered no controller");
        return 3;
    }
    int status = 0;
    std::string failure;
    try {
        controller->Run(jobParams);
    } catch (const std::exception& e) {
        failure = e.what();
        status = 1;
    } catch (...) {
        failure = "the report module raised an unknown error";
        status = 1;
    }
    std::string text;
    try {
        text = controller->GetMessages();
    } catch (const std::exception& e) {
        text = std::string("the module's messages cannot be read: ") + e.what();
    }
    if (!failure.empty()) text = text.empty() ? failure : text + "\n" + failure;
    WriteMessages(messages, text);
    controller.reset();
    return status;
}
