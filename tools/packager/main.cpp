// vorn-pack --name NAME --version VERSION --in FOLDER --out FOLDER: builds a package folder
// (files by hash, the version's manifest, the version file) from a folder of files.
#include <cstdio>
#include <string>

#include "tools/packager/PackageBuilder.h"

int main(int argc, char** argv) {
    std::string name, version, in, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--name") name = argv[i + 1];
        if (key == "--version") version = argv[i + 1];
        if (key == "--in") in = argv[i + 1];
        if (key == "--out") out = argv[i + 1];
    }
    if (name.empty() || version.empty() || in.empty() || out.empty()) {
        std::fprintf(stderr, "usage: %s --name NAME --version VERSION --in FOLDER --out FOLDER\n",
                     argv[0]);
        return 2;
    }
    auto built = vorn::tools::PackageBuilder::Build(name, version, in, out);
    if (!built) {
        std::fprintf(stderr, "vorn-pack: %s\n", built.message().c_str());
        return 1;
    }
    std::printf("package %s version %s: %zu files in %s\n", name.c_str(), version.c_str(),
                built->bundles.size(), out.c_str());
    return 0;
}
