// erp-host: the host shell that runs report programs (see HostShell.h, erp-host --help).
#include <iostream>

#include "client/host/HostShell.h"
#include "platform/forms/Presentation.h"

// Help is checked before ShowPresentation, and ShowPresentation before Version, so with several
// such flags only the first in that order answers. Exit status is 0 after an answer, 2 for
// EUsageError and 1 for any other std::exception. The usage catch stands first so usage errors get
// their own status and the hint.
int main(int argc, char** argv) {
    host::THostOptions options;
    try {
        options = host::ParseHostOptions(argc, argv);
        if (options.Help) {
            std::cout << host::HostHelpText();
            return 0;
        }
        if (options.ShowPresentation) {
            std::cout << plat::PresentationName(plat::ChoosePresentation()) << "\n";
            return 0;
        }
        if (options.Version) {
            std::cout << host::HostVersionText() << "\n";
            return 0;
        }
        return host::RunHost(options);
    } catch (const host::EUsageError& e) {
        std::cerr << "erp-host: " << e.what() << "\n(erp-host --help tells how to call it)\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "erp-host: " << e.what() << "\n";
        return 1;
    }
}
