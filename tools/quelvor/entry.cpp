// The program's entry, alone in its file so that the tool's commands can be
// linked into another program (the fuzz targets) that has a main of its own.
#include "os.hpp"

namespace qvtool {
int tool_main(int argc, char** argv);
}

int main(int argc, char** argv) {
    qvtool::os_prepare_stdio();
    return qvtool::tool_main(argc, argv);
}
