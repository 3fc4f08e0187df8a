#pragma once
// Writing a whole file so that a reader or a crash only ever sees the old
// text or the new: the new text goes to a temporary file beside the target,
// which is then renamed over it. A symbolic link is written through: the
// temporary file is made beside the link's target and renamed there.

#include <string>

/// Where a write to path lands: path, or the end of its chain of symbolic links (which may not exist yet).
std::string ResolveLinks(const std::string& path);

/// Replaces the file at path (no link) with text, keeping an old file's permission bits and owner.
/// False with the errno value when it cannot; the old file is then untouched and no temporary is left.
/// durable: on disk (file and folder synced) before it returns.
bool ReplaceFile(const std::string& path, const std::string& text, int& error, bool durable = true);

/// Writes bytes as the whole regular file at path, through its links, by ReplaceFile; then our stale
/// temporaries beside it go. False with a one-line reason that names path.
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool durable, std::string& error);

/// The name pattern of our temporary files beside path: path + kTemporarySuffix.
extern const char kTemporarySuffix[];

/// Removes regular files of ours named like our temporary files beside path, left by a killed write;
/// one that a live write holds locked stays.
void RemoveStaleTemporaries(const std::string& path);
