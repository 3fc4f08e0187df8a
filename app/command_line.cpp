/*
 * Turns the program's words into a CCommandLine, driven by the table kOptions. ParseCommandLine
 * builds getopt_long's tables from the rows, and each option found runs its row's apply function
 * at once, which checks the value and stores it. Options may come in any order, so the rules about
 * combinations wait for CheckRun, after the last word, and CheckOutputNames follows. The first
 * problem ends the parse with false and one message; by then the result may be partly filled.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/output_names.h"
#include "session/printable_word.h"

namespace {

/// Which runs an option belongs to.
enum : unsigned { kWindowRun = 1, kHeadlessRun = 2, kExportRun = 4, kEveryRun = kWindowRun | kHeadlessRun };

/// One option: its long name, its short letter (0: none), what its value is (null: it takes
/// none), the runs it belongs to, and what it does with its value (false with the message).
struct COptionRow {
    // Written without dashes; Dashed adds them for messages.
    const char* name;
    char letter;
    // Also decides whether getopt_long demands a value, and is quoted to the user by NeedsValue.
    const char* value;
    // kEveryRun means window and headless runs only; an option that an export accepts too must add
    // kExportRun, as help and version do.
    unsigned runs;
    // Receives "" when the option takes no value. It runs in word order, before later options are
    // known, so it cannot judge combinations.
    bool (*apply)(const char* value, CCommandLine& line, std::string& error);
};

bool ParseCount(const char* text, long& value) {
    if (!*text) return false;
    // Digits only, because strtol alone would also take leading spaces and a sign: "12" passes,
    // "-1", "+5" and " 7" do not. The cast keeps bytes above 127 from reaching isdigit as negative
    // numbers, which is undefined.
    for (const char* c = text; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    }
    // strtol reports overflow only through errno, which it does not clear on success, so it is
    // zeroed first.
    errno = 0;
    value = std::strtol(text, nullptr, 10);
    return errno == 0;
}

bool ParseSwitch(const char* name, const char* text, bool& value, std::string& error) {
    if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) {
        value = text[0] == '1';
        return true;
    }
    error = std::string(name) + " takes 0 or 1, not '" + PrintableWord(text) + "'";
    return false;
}

/// A file name option's value; an empty word names no file and is refused.
bool FileName(const char* name, const char* text, std::string& path, std::string& error) {
    if (!*text) {
        error = std::string(name) + " needs a file name, not an empty word";
        return false;
    }
    path = text;
    return true;
}

/// Reads "WxH" within the export's bounds; false with a one-line reason.
bool ParseExportSize(const std::string& text, int& width, int& height, std::string& error) {
    unsigned w = 0, h = 0;
    char end = 0;
    // Exactly 2 conversions means both sides were read and nothing followed: "800x600" gives 2,
    // "800x" 1 and "800x600x" 3. Five digits at most keep the numbers from overflowing. The
    // character test refuses the spaces and signs that %u would accept, as in "+800x600".
    if (std::sscanf(text.c_str(), "%5ux%5u%c", &w, &h, &end) != 2 || text.find_first_not_of("0123456789x") !=
                                                                        std::string::npos) {
        error = "--size takes WIDTHxHEIGHT in pixels, such as 800x600";
        return false;
    }
    if (w < kMinExportSide || h < kMinExportSide || w > kMaxExportSide || h > kMaxExportSide) {
        error = "--size " + text + ": each side must be " + std::to_string(kMinExportSide) + " to " +
                std::to_string(kMaxExportSide) + " pixels";
        return false;
    }
    // Stored only after both checks, so a refused size leaves the caller's values alone.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Adding a row is enough for an option to be scanned and checked against its runs.
// ParseCommandLine also looks for "simulate" and "export" by name, as these choose the mode, so
// renaming them here means renaming them there.
const COptionRow kOptions[] = {
    {"simulate", 0, "the number of ticks to run, or 'all'", kHeadlessRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         CHeadlessOptions& o = l.headless;
         // With 'all', ticks keeps its earlier value and only the flag counts.
         o.allTicks = std::strcmp(v, "all") == 0;
         if (o.allTicks || ParseCount(v, o.ticks)) return true;
         e = "--simulate: '" + PrintableWord(v) +
             "' is not a number of ticks (a whole number, 0 or more, or 'all' with a recording)";
         return false;
     }},
    {"input", 0, "a script or recording file", kHeadlessRun,
     [](const char* v, CCommandLine& l, std::string& e) { return FileName("--input", v, l.headless.inputPath, e); }},
    {"trace", 0, "a file name, or - for standard output", kHeadlessRun,
     [](const char* v, CCommandLine& l, std::string& e) { return FileName("--trace", v, l.headless.tracePath, e); }},
    {"gravity", 0, "0 or 1", kHeadlessRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         // Kept beside the value so that an explicit 0 can be told from an option not given.
         l.headless.gravityGiven = true;
         return ParseSwitch("--gravity", v, l.headless.gravity, e);
     }},
    {"fast-forward", 0, "0 or 1", kHeadlessRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         l.headless.fastForwardGiven = true;
         return ParseSwitch("--fast-forward", v, l.headless.fastForward, e);
     }},
    {"dump-state", 0, "a file name", kEveryRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         // Stored for both kinds of run, because a --simulate that decides the mode may still
         // follow. An empty name is refused on the next line. --record and --replay store their
         // names twice for the same reason.
         l.headless.dumpPath = v;
         return FileName("--dump-state", v, l.window.dumpStatePath, e);
     }},
    {"record", 0, "a file name", kEveryRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         l.headless.recordPath = v;
         return FileName("--record", v, l.window.recordPath, e);
     }},
    {"replay", 0, "a recording file", kWindowRun | kExportRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         l.exported.recordingPath = v;
         return FileName("--replay", v, l.window.replayPath, e);
     }},
    {"timedemo", 0, nullptr, kWindowRun,
     [](const char*, CCommandLine& l, std::string&) { return l.window.timedemo = true; }},
    {"raw-joystick", 0, nullptr, kWindowRun,
     [](const char*, CCommandLine& l, std::string&) { return l.window.rawJoystick = true; }},
    {"fullscreen", 0, nullptr, kWindowRun,
     [](const char*, CCommandLine& l, std::string&) { return l.window.fullscreen = true; }},
    {"screenshot", 0, "a PNG file name", kWindowRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         return FileName("--screenshot", v, l.window.screenshotPath, e);
     }},
    {"frames", 0, "a number of frames", kWindowRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         long& frames = l.window.screenshotFrame;
         // ParseCount accepts 0, so the lower bound needs its own test.
         if (ParseCount(v, frames) && frames >= 1) return true;
         e = "--frames needs a whole number of frames, 1 or more";
         return false;
     }},
    {"export", 0, "a video file name", kExportRun,
     [](const char* v, CCommandLine& l, std::string& e) { return FileName("--export", v, l.exported.outputPath, e); }},
    {"size", 0, "WIDTHxHEIGHT", kExportRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         return ParseExportSize(v, l.exported.width, l.exported.height, e);
     }},
    {"fps", 0, "frames per second", kExportRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         // Read as a long and checked against the range before it is narrowed to int.
         long fps = 0;
         if (ParseCount(v, fps) && fps >= 1 && fps <= kMaxExportFps) {
             l.exported.fps = static_cast<int>(fps);
             return true;
         }
         e = "--fps needs a whole number of frames per second, 1 to " + std::to_string(kMaxExportFps);
         return false;
     }},
    {"progress-fd", 0, "a file descriptor", kExportRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         long fd = 0;
         // Only the number's range is checked here, not whether the descriptor is open.
         if (ParseCount(v, fd) && fd <= 1024) {
             l.exported.progressFd = static_cast<int>(fd);
             return true;
         }
         e = "--progress-fd needs an open file descriptor's number";
         return false;
     }},
    {"host", 0, "a port, 0 for any free one", kEveryRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         // --host and --join both write network.port; the separate flags let CheckRun notice that
         // both were given.
         l.network.hosting = true;
         return net::ParsePort(v, "--host", l.network.port, e);
     }},
    {"join", 0, "HOST:PORT", kEveryRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         l.network.joining = true;
         return net::ParsePeerAddress(v, l.network.peerHost, l.network.port, e);
     }},
    {"input-delay", 0, "a number of ticks, 1 to 8", kEveryRun,
     [](const char* v, CCommandLine& l, std::string& e) {
         // One digit exactly: "3" gives 3, while "0", "9" and "12" are refused. For an empty word
         // the first test fails, so v[1] is not read past the end.
         if (v[0] >= '1' && v[0] <= '8' && v[1] == '\0') {
             l.network.inputDelay = v[0] - '0';
             return true;
         }
         e = "--input-delay needs a number of ticks, 1 to 8, not '" + PrintableWord(v) + "'";
         return false;
     }},
    {"help", 'h', nullptr, kEveryRun | kExportRun,
     [](const char*, CCommandLine& l, std::string&) {
         l.mode = CCommandLine::Mode::Help;
         return true;
     }},
    {"version", 'V', nullptr, kEveryRun | kExportRun,
     [](const char*, CCommandLine& l, std::string&) {
         // Help wins over version in either order: it overwrites version when it comes later and
         // is kept here when it came first.
         if (l.mode != CCommandLine::Mode::Help) l.mode = CCommandLine::Mode::Version;
         return true;
     }},
};
constexpr int kOptionCount = static_cast<int>(sizeof kOptions / sizeof kOptions[0]);

/// getopt_long's code for row i: its letter, or a number past every character.
int CodeOf(int i) { return kOptions[i].letter ? kOptions[i].letter : 256 + i; }

// The inverse of CodeOf; -1 when no row has the code, as for the 0 that getopt_long leaves in
// optopt for an unknown long name.
int RowOf(int code) {
    for (int i = 0; i < kOptionCount; ++i) {
        if (CodeOf(i) == code) return i;
    }
    return -1;
}

std::string Dashed(int row) { return std::string("--") + kOptions[row].name; }

// Only for rows that take a value: a null one cannot be appended to a string.
std::string NeedsValue(int row) { return Dashed(row) + " needs a value (" + kOptions[row].value + "); see --help"; }

/// The message for a word getopt_long did not take: an ambiguous abbreviation or an unknown name.
std::string UnknownOption(const char* word) {
    // Cuts off a value, so "--foo=3" is reported as "--foo".
    const std::string given(word, std::strcspn(word, "="));
    if (given.rfind("--", 0) != 0) return "unknown option '" + PrintableWord(given) + "'; see --help";
    std::string matches;
    int count = 0;
    for (int i = 0; i < kOptionCount; ++i) {
        // Compares what follows the dashes as a prefix. "--re" matches record and replay, so the
        // message lists "--record, --replay". getopt_long accepts an abbreviation with a single
        // match by itself.
        if (std::strncmp(kOptions[i].name, given.c_str() + 2, given.size() - 2) != 0) continue;
        matches += (count++ ? ", " : "") + Dashed(i);
    }
    if (count > 1) return "'" + PrintableWord(given) + "' could be " + matches + "; write more of it";
    return "unknown option '" + PrintableWord(given) + "'; see --help";
}

/// Every option given belongs to the run it asks for.
bool CheckRun(const std::vector<int>& given, CCommandLine& line, std::string& error) {
    // Help and version are answered whatever else was given, though a malformed option before or
    // after them has already failed the parse.
    if (line.mode == CCommandLine::Mode::Help || line.mode == CCommandLine::Mode::Version) return true;
    const bool headless = line.mode == CCommandLine::Mode::Headless;
    const bool exporting = line.mode == CCommandLine::Mode::Export;
    const unsigned run = headless ? kHeadlessRun : exporting ? kExportRun : kWindowRun;
    for (int row : given) {
        if (kOptions[row].runs & run) continue;
        // Chooses the hint for a window run: --fps goes with --export, whereas --trace goes with
        // --simulate.
        const bool exportOnly = kOptions[row].runs == kExportRun;
        error = headless   ? Dashed(row) + " cannot be used with --simulate; see --help"
                : exporting ? Dashed(row) + " cannot be used with --export; see --help"
                : exportOnly ? Dashed(row) + " goes with --export; see --help"
                             : Dashed(row) + " goes with --simulate; see --help";
        return false;
    }
    if (exporting && line.exported.recordingPath.empty()) {
        error = "--export makes a video of a recording: give it with --replay FILE";
        return false;
    }
    const net::CNetOptions& network = line.network;
    if (network.hosting && network.joining) {
        error = "--host and --join exclude each other: one machine hosts, the other joins";
        return false;
    }
    // The option accepts 1 to 8 only, so 0 stands for not given.
    if (network.inputDelay != 0 && !network.Any()) {
        error = "--input-delay belongs to a network session: give --host PORT or --join HOST:PORT";
        return false;
    }
    // The loop above has already refused --replay in a headless run and the network options in an
    // export, so this concerns the window run.
    if (network.Any() && !line.window.replayPath.empty()) {
        error = "--replay plays on one machine; it does not mix with --host or --join";
        return false;
    }
    if (!headless && line.window.timedemo && line.window.replayPath.empty()) {
        error = "--timedemo plays a recording: give it with --replay FILE";
        return false;
    }
    return true;
}

}  // namespace

// line should arrive with its default values: options not given leave their fields untouched, and
// the mode changes below depend on starting from Window.
bool ParseCommandLine(int argc, const char* const* argv, CCommandLine& line, std::string& error) {
    std::vector<option> longOptions;
    std::string shortOptions = "-:";  // words in order, as code 1; a missing value as ':'
    for (int i = 0; i < kOptionCount; ++i) {
        const int hasValue = kOptions[i].value ? required_argument : no_argument;
        longOptions.push_back({kOptions[i].name, hasValue, nullptr, CodeOf(i)});
        if (kOptions[i].letter) shortOptions += std::string(1, kOptions[i].letter) + (hasValue ? ":" : "");
    }
    // getopt_long finds the end of the table by this row of zeros.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    std::vector<char*> words;
    // getopt_long's signature wants non-const pointers; it gets a copy of the pointer array, so
    // the caller's own array is not reordered.
    for (int i = 0; i < argc; ++i) words.push_back(const_cast<char*>(argv[i]));
    words.push_back(nullptr);

    std::vector<int> given;
    // Stops getopt_long from printing its own messages; the caller gets ours through error.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    for (;;) {
        const int code = getopt_long(argc, words.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            error = "unexpected word '" + PrintableWord(optarg) + "'; see --help";
            return false;
        }
        // For ':' and '?' the option concerned is in optopt: its code if known, the letter if it
        // is an unknown short one, 0 for an unknown or ambiguous long name.
        const int row = RowOf(code == ':' || code == '?' ? optopt : code);
        if (code == ':') {
            error = NeedsValue(row);
            return false;
        }
        if (code == '?') {
            const char* word = words[optind - 1];
            // "--help=1" finds its row and is told that it takes no value; "-x" has a letter but
            // no row; "--bogus" has neither and goes to UnknownOption.
            error = row >= 0 && std::strncmp(word, "--", 2) == 0 ? Dashed(row) + " takes no value; see --help"
                    : optopt && row < 0 ? "unknown option '-" + PrintableWord(std::string(1, char(optopt))) +
                                              "'; see --help"
                                        : UnknownOption(word);
            return false;
        }
        // A value taken from the next word that is itself an option means the value was left out.
        if (optarg && optarg == words[optind - 1] && std::strncmp(optarg, "--", 2) == 0) {
            error = NeedsValue(row);
            return false;
        }
        // Rows are compared, not spellings, so "-h --help" counts as twice.
        for (int seen : given) {
            if (seen == row) {
                error = Dashed(row) + " is given twice; give it once";
                return false;
            }
        }
        given.push_back(row);
        // Only the default mode is replaced, so help, version and export stay. After --export, a
        // --simulate leaves the mode alone and CheckRun refuses it.
        if (std::strcmp(kOptions[row].name, "simulate") == 0 && line.mode == CCommandLine::Mode::Window) {
            line.mode = CCommandLine::Mode::Headless;
        }
        if (std::strcmp(kOptions[row].name, "export") == 0) {
            // The opposite order has to be refused here, since the mode is already headless and
            // CheckRun would blame --export for lacking itself.
            if (line.mode == CCommandLine::Mode::Headless) {
                error = "--export cannot be used with --simulate; see --help";
                return false;
            }
            if (line.mode == CCommandLine::Mode::Window) line.mode = CCommandLine::Mode::Export;
        }
        if (!kOptions[row].apply(optarg ? optarg : "", line, error)) return false;
    }
    // Ordinary words arrive as code 1 above, so words can only be left over after a "--", which
    // ends the scan.
    if (optind < argc) {
        error = "unexpected word '" + PrintableWord(argv[optind]) + "' after --; see --help";
        return false;
    }
    // CheckOutputNames runs only when CheckRun passed, so error keeps the first problem found.
    return CheckRun(given, line, error) && CheckOutputNames(line, error);
}
