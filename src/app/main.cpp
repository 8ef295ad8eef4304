#include "app/bundleinfo.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    const BundleInfo &bundle = BundleInfo::main();
    std::printf("Orvane %s (build %lld, %s)\n", qPrintable(bundle.shortVersion()),
                static_cast<long long>(bundle.buildNumber()), qPrintable(bundle.identifier()));
    std::printf("The window is not built yet: this build has no desktop side to start.\n");
    return 1;
}
