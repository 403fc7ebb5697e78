// vorn-pack: builds a package folder (files by hash, the version's manifest, the version file)
// from a folder of files (--help).
#include <cstdio>
#include <string>

#include "tools/commandline/CommandLine.h"
#include "tools/packager/PackageBuilder.h"

// Takes the four required options, hands them to PackageBuilder::Build and reports the outcome. A
// wrong command line ends the run before anything is built, a failed build prints its message to
// standard error, and the summary on standard output appears only after success.
int main(int argc, char** argv) {
    // The options are bound to these strings by reference and filled during parsing, so the
    // strings must outlive the last use of app and hold nothing useful before ParseMain returns.
    std::string name, version, in, out;
    auto app = vorn::tools::CommandLine::MakeApp(
        "Builds a package folder (files by hash, the version's manifest, the version "
        "file) from a\nfolder of files.",
        "vorn-pack");
    app->add_option("--name", name, "the package's name")
        ->type_name("NAME")
        ->required()
        ->check(vorn::tools::CommandLine::NotEmpty());
    app->add_option("--version", version, "its version")
        ->type_name("VERSION")
        ->required()
        ->check(vorn::tools::CommandLine::NotEmpty());
    app->add_option("--in", in, "the folder of files")
        ->type_name("FOLDER")
        ->required()
        ->check(vorn::tools::CommandLine::NotEmpty());
    app->add_option("--out", out, "where the package folder goes")
        ->type_name("FOLDER")
        ->required()
        ->check(vorn::tools::CommandLine::NotEmpty());
    app->footer(
        "Exit status: 0 once the package folder is built, 1 when it cannot be, 2 for a wrong "
        "command line.");
    // An engaged value means the run ends here with that exit status; an empty one means the
    // options are filled and work can start.
    if (auto exit = vorn::tools::CommandLine::ParseMain(*app, argc, argv)) return *exit;
    auto built = vorn::tools::PackageBuilder::Build(name, version, in, out);
    if (!built) {
        std::fprintf(stderr, "vorn-pack: %s\n", built.message().c_str());
        return 1;
    }
    std::printf("package %s version %s: %s in %s\n", name.c_str(), version.c_str(),
                vorn::tools::Counted(built->bundles.size(), "file").c_str(), out.c_str());
    return 0;
}
