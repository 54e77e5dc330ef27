// portal-standin [--port N] [--path /PortalWS] [--users FILE] [--shape escaped|element]
//
// Serves the portal's "PORTAL.getAllUser" on 127.0.0.1 until it is stopped (SIGINT/SIGTERM), for
// the sample installation: its company database names http://127.0.0.1:2290/PortalWS. Without
// --users it knows the sample company's users (C01).
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "client/portal/PortalStandIn.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: portal-standin [--port N] [--path /PortalWS] [--users FILE] [--shape escaped|element]\n"
                 "Answers PORTAL.getAllUser on 127.0.0.1 (default port 2290) with the sample company's users\n"
                 "or those of FILE (lines company<TAB>id<TAB>name).\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 2290;
    std::string path = "/PortalWS", usersFile;
    xqhttp::AnswerShape shape = xqhttp::AnswerShape::kEscaped;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            try {
                port = std::stoi(argv[++i]);
            } catch (...) {
                return Usage();
            }
        } else if (arg == "--path" && hasValue) {
            path = argv[++i];
        } else if (arg == "--users" && hasValue) {
            usersFile = argv[++i];
        } else if (arg == "--shape" && hasValue) {
            const std::string s = argv[++i];
            if (s == "element")
                shape = xqhttp::AnswerShape::kElement;
            else if (s != "escaped")
                return Usage();
        } else {
            return Usage();
        }
    }
    try {
        auto users = usersFile.empty() ? xqhttp::PortalStandIn::SampleUsers() : xqhttp::PortalStandIn::ReadUsers(usersFile);
        xqhttp::PortalStandIn portal(std::move(users), shape, path);
        xqhttp::LoopbackHttpServer server([&portal](const xqhttp::Request& r) { return portal.Answer(r); }, port);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::cout << "portal-standin: " << server.BaseUrl() << path << std::endl;
        while (!stopRequested) pause();
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "portal-standin: " << e.what() << "\n";
        return 1;
    }
}
