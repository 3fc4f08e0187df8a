// vovaicons DIR SIZE...: writes the program's icon as DIR/SIZExSIZE/apps/vovazudor.png
// for each size, the layout of the hicolor icon theme. Run at build time, so
// the installed icons come from the same drawing as the window icon.

#include <stb_image_write.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_icon.h"

namespace {

bool MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vovaicons DIR SIZE...\n");
        return 2;
    }
    const std::string root = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "vovaicons: '%s' is not an icon size from 1 to 1024\n", argv[i]);
            return 2;
        }
        const std::string dir = root + "/" + argv[i] + "x" + argv[i] + "/apps";
        const std::string path = dir + "/vovazudor.png";
        const std::vector<unsigned char> pixels = DrawAppIcon(static_cast<int>(size));
        const int side = static_cast<int>(size);
        if (!MakeDirectories(dir) || !stbi_write_png(path.c_str(), side, side, 4, pixels.data(), side * 4)) {
            std::fprintf(stderr, "vovaicons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
