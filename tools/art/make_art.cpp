// Draws the interface pictures a manifest names into a folder.
//
//   make_art <manifest> <output folder> <stamp>

#include "Art.h"

#include <fstream>
#include <iostream>

// Fontconfig keeps its patterns for the life of the process (the captions'
// fonts), which LeakSanitizer reports at exit; they are not ours.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_art <manifest> <output folder> <stamp>\n";
        return 2;
    }
    try {
        auto written = orbel::art::drawAll(orbel::art::readManifest(argv[1]), argv[2]);
        std::ofstream(argv[3]) << written.size() << " pictures\n";
    } catch (std::exception const& e) {
        std::cerr << "make_art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
