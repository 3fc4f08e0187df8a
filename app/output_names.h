#pragma once
// No run writes over a file it reads or over another file it writes: the
// files a command line names are compared by name (after "." and "..", and
// through the links of their folders) and, where they exist, by device and
// inode, before anything runs.

#include <string>
#include <vector>

struct CCommandLine;

/// One file the command line names.
struct CNamedFile {
    const char* option;  ///< "--record", ...
    std::string path;
    bool output;         ///< the run writes it
};

/// The files the run that line asks for reads and writes (standard output not among them).
std::vector<CNamedFile> NamedFiles(const CCommandLine& line);
/// Whether a and b name the same file, by name or by identity.
bool SameFile(const std::string& a, const std::string& b);
/// False with a one-line message when an output is also an input or another output.
bool CheckOutputNames(const CCommandLine& line, std::string& error);
