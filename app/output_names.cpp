#include "app/output_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/settings/file_replace.h"

namespace {

/// The name a path stands for: absolute, without "." and "..", its links followed (also one to a
/// file not made yet, which a write would create).
std::string NormalName(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(ResolveLinks(path), ec);
    if (ec) return path;
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    return (ec ? absolute.lexically_normal() : resolved).string();
}

}  // namespace

std::vector<CNamedFile> NamedFiles(const CCommandLine& line) {
    std::vector<CNamedFile> files;
    const auto add = [&files](const char* option, const std::string& path, bool output) {
        if (!path.empty()) files.push_back({option, path, output});
    };
    if (line.mode == CCommandLine::Mode::Headless) {
        const CHeadlessOptions& o = line.headless;
        add("--input", o.inputPath, false);
        if (o.tracePath != "-") add("--trace", o.tracePath, true);
        add("--dump-state", o.dumpPath, true);
        add("--record", o.recordPath, true);
    } else if (line.mode == CCommandLine::Mode::Window) {
        const CRunOptions& o = line.window;
        add("--replay", o.replayPath, false);
        add("--record", o.recordPath, true);
        add("--dump-state", o.dumpStatePath, true);
        add("--screenshot", o.screenshotPath, true);
    }
    return files;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    const bool aExists = stat(a.c_str(), &first) == 0, bExists = stat(b.c_str(), &second) == 0;
    // Only a regular file loses its text when written twice; /dev/null or a pipe may take both.
    if ((aExists && !S_ISREG(first.st_mode)) || (bExists && !S_ISREG(second.st_mode))) return false;
    if (aExists && bExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return NormalName(a) == NormalName(b);
}

bool CheckOutputNames(const CCommandLine& line, std::string& error) {
    const std::vector<CNamedFile> files = NamedFiles(line);
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t k = 0; k < files.size(); ++k) {
            const CNamedFile& output = files[k];
            const CNamedFile& other = files[i];
            // Each pair once: an output against every input, and against the outputs before it.
            if (!output.output || k == i || (other.output && i > k)) continue;
            if (!SameFile(output.path, other.path)) continue;
            error = output.path + ": " + output.option + " would overwrite the " +
                    (other.output ? "output" : "input") + " file of " + other.option +
                    "; give each its own file";
            return false;
        }
    }
    return true;
}
