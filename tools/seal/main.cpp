// orvane-seal: writes or checks the seal of an application folder, with the
// same code the program uses when it checks a downloaded build.
//
//     orvane-seal seal Orvane.app      # (re)writes Contents/_CodeSignature/CodeResources
//     orvane-seal verify Orvane.app    # exit status 0 when the bundle matches its seal

#include "update/bundleseal.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "seal") != 0 && std::strcmp(argv[1], "verify") != 0)) {
        std::fprintf(stderr, "usage: orvane-seal seal|verify BUNDLE.app\n");
        return 2;
    }
    const bool sealing = std::strcmp(argv[1], "seal") == 0;
    const QString bundle = QFile::decodeName(argv[2]);
    const BundleSeal::Outcome outcome = sealing ? BundleSeal::seal(bundle) : BundleSeal::verify(bundle);
    if (!outcome.ok) {
        std::fprintf(stderr, "orvane-seal: %s: %s\n", argv[2], outcome.problem.toLocal8Bit().constData());
        return 1;
    }
    std::printf("orvane-seal: %s: %s\n", argv[2], sealing ? "sealed" : "seal intact");
    return 0;
}
