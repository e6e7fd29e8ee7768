#pragma once
// A file replaced all at once. The new contents go to a temporary file beside
// the target (same folder, so same file system); Commit flushes it to disk and
// renames it over the target. Until then, and whenever anything fails, the
// target keeps its old contents: an export that runs out of disk, loses its
// folder or is interrupted never leaves a half-written file where a good one
// stood.
//
//   AtomicFile f(path);          // throws EFileError: folder missing, read-only...
//   f.Write(bytes); ...          // or let a library write f.WorkPath() itself
//   f.Commit();                  // throws EFileError on any write, sync or rename fault
//
// A target that exists and is not a regular file (a device such as /dev/full,
// a pipe) cannot be replaced by renaming: it is written in place, and its
// write errors are reported the same way. A symbolic link is followed, so the
// link stays and the file it names is replaced. A target without any write
// permission is refused, even for a user who could rename over it: the user
// marked it read-only.
#include "platform/core/Exception.h"

#include <string>
#include <string_view>

namespace korva {

// A file could not be written; the message names the file and the reason.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

class AtomicFile {
public:
    explicit AtomicFile(const std::string& target);
    ~AtomicFile(); // without Commit the temporary file is removed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The file written until Commit: the temporary file, or the target
    // itself when it is written in place.
    const std::string& WorkPath() const { return work_; }
    // The file replaced by Commit (a symbolic link resolved).
    const std::string& TargetPath() const { return target_; }

    // Appends bytes. A failure is kept and reported by Commit; later writes
    // are skipped, so a streaming writer need not check each call.
    void Write(std::string_view bytes);
    bool Failed() const { return !error_.empty(); }

    // Makes the new contents the target's. Throws EFileError (the target then
    // keeps its old contents) on the first write fault, or when syncing,
    // closing or renaming fails. Called once.
    void Commit();

private:
    [[noreturn]] void fail(const std::string& what, int err);
    void discard() noexcept;

    std::string target_;
    std::string work_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool done_ = false;
    unsigned mode_ = 0; // permissions the new file takes
    std::string error_;
};

// Removes what a process killed in the middle of its work left behind: the
// entries of folder named prefix + "<pid>", alone or followed by what
// mkstemp/mkdtemp add ("-" or "." and six letters or digits), whose process
// no longer runs (a folder with its contents).
// The entry of a running process, or a name not of that form, stays.
void RemoveStaleLeftovers(const std::string& folder, const std::string& prefix);

// The whole contents at once, through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view contents);

} // namespace korva
