#pragma once
// What every program of the installation answers the same way on its command line: "--help" (or
// "-h") prints the usage to standard output and "--version" the version line; both end the
// program with exit status 0.
#include <iostream>
#include <string>

namespace plat {

// True when `arg` was one of the two options and its answer is printed (the caller returns 0).
inline bool AnswerHelpOrVersion(const std::string& arg, const char* usage, const char* version) {
    if (arg == "--help" || arg == "-h") {
        std::cout << usage;
        return true;
    }
    if (arg == "--version") {
        std::cout << version << "\n";
        return true;
    }
    return false;
}

}  // namespace plat
