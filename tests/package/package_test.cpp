// `make package`: the .deb holds the whole install under /usr, its Depends is
// computed from the libraries the program links, and lintian finds no error.

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "installed_files.h"

namespace {

using package_testing::Quoted;
using package_testing::RunCommand;

/// The one .deb the package fixture built.
std::string DebFile() {
    const auto found = RunCommand(std::string("ls ") + Quoted(VOVAZUDOR_PACKAGE_DIR) + "/*.deb");
    std::string path = found.output;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return found.status == 0 && path.find('\n') == std::string::npos ? path : "";
}

std::string ControlField(const std::string& field) {
    std::string value = RunCommand("dpkg-deb -f " + Quoted(DebFile()) + " " + field).output;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

/// The package names a Depends line allows, alternatives included.
std::set<std::string> DependedOn(const std::string& depends) {
    std::set<std::string> names;
    std::string name;
    bool inName = true;
    for (char c : depends + ",") {
        if (c == ',' || c == '|') {
            if (!name.empty()) names.insert(name);
            name.clear();
            inName = true;
        } else if (c == ' ' || c == '(') {
            if (!name.empty()) inName = false;
        } else if (inName) {
            name += c;
        }
    }
    return names;
}

class PackagedFile : public ::testing::TestWithParam<std::string> {};

TEST_P(PackagedFile, IsListedUnderUsr) {
    ASSERT_NE(DebFile(), "") << "no single .deb in " << VOVAZUDOR_PACKAGE_DIR;
    const auto contents = RunCommand("dpkg-deb -c " + Quoted(DebFile()));
    ASSERT_EQ(contents.status, 0) << contents.output;
    EXPECT_NE(contents.output.find(" ./usr/" + GetParam() + "\n"), std::string::npos) << contents.output;
}

INSTANTIATE_TEST_SUITE_P(Deb, PackagedFile, ::testing::ValuesIn(package_testing::InstalledFiles()));

/// The sonames an ELF file names as needed.
std::vector<std::string> NeededLibraries(const std::string& file) {
    std::vector<std::string> sonames;
    const auto needed = RunCommand("readelf -d " + Quoted(file));
    EXPECT_EQ(needed.status, 0) << needed.output;
    std::istringstream lines(needed.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t open = line.find("Shared library: [");
        if (open != std::string::npos) sonames.push_back(line.substr(open + 17, line.find(']', open) - open - 17));
    }
    return sonames;
}

TEST(DebPackage, DependsOnThePackageOfEveryLibraryTheProgramLinks) {
    ASSERT_NE(DebFile(), "");
    const std::string depends = ControlField("Depends");
    ASSERT_NE(depends, "") << "no Depends in the control file";
    const std::string arch = RunCommand("dpkg --print-architecture").output;
    const std::string qualifier = ":" + arch.substr(0, arch.find('\n')) + ":";

    int libraries = 0;
    // The program and its window part, which links the window side's libraries.
    for (const char* file : {VOVAZUDOR_EXE, VOVAZUDOR_WINDOW_PART}) {
        for (const std::string& soname : NeededLibraries(file)) {
            // The package that ships this library for our architecture.
            const auto owner = RunCommand("dpkg -S " + Quoted("*/" + soname));
            std::istringstream owners(owner.output);
            std::string package, entry;
            while (std::getline(owners, entry)) {
                const std::size_t at = entry.find(qualifier);
                if (at != std::string::npos) {
                    package = entry.substr(0, at);
                    break;
                }
            }
            ASSERT_NE(package, "") << soname << ": " << owner.output;
            ++libraries;
            EXPECT_EQ(DependedOn(depends).count(package), 1u)
                << file << " links " << soname << " from " << package << ", not in Depends: " << depends;
        }
    }
    EXPECT_GE(libraries, 5);
    // dpkg-shlibdeps writes versioned dependencies; a hand-typed list rarely has them.
    EXPECT_NE(depends.find("libsdl2-2.0-0 (>= "), std::string::npos) << depends;
    EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
}

TEST(DebPackage, RecommendsTheJapaneseFontAndSitsInGames) {
    ASSERT_NE(DebFile(), "");
    EXPECT_EQ(ControlField("Package"), "vovazudor");
    EXPECT_EQ(ControlField("Version"), "1.4");
    EXPECT_EQ(ControlField("Section"), "games");
    const std::string wanted = ControlField("Depends") + ", " + ControlField("Recommends");
    EXPECT_NE(wanted.find("fonts-ipafont-gothic"), std::string::npos) << wanted;
}

TEST(DebPackage, RecommendsFfmpegForExportsWithoutDependingOnIt) {
    ASSERT_NE(DebFile(), "");
    EXPECT_NE(ControlField("Recommends").find("ffmpeg"), std::string::npos) << ControlField("Recommends");
    // The program runs ffmpeg through a pipe: no library of it is linked.
    const std::string depends = ControlField("Depends");
    EXPECT_EQ(depends.find("ffmpeg"), std::string::npos) << depends;
    EXPECT_EQ(depends.find("libav"), std::string::npos) << depends;
}

TEST(DebPackage, LintianReportsNoError) {
    ASSERT_NE(DebFile(), "");
    const auto lint = RunCommand("lintian --no-cfg --info " + Quoted(DebFile()));
    std::cout << lint.output;  // warnings and notes stay visible in the test log
    std::istringstream lines(lint.output);
    std::string line;
    while (std::getline(lines, line)) EXPECT_NE(line.compare(0, 3, "E: "), 0) << line;
    EXPECT_NE(lint.status, 2) << "lintian could not run: " << lint.output;
}

}  // namespace
