#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

std::string reason(int err)
{
    return std::strerror(err);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

unsigned newFileMode()
{
    // The process is single-threaded where it writes files; reading the mask
    // means setting it for a moment.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

bool writeAll(int fd, std::string_view bytes, int& err)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

void RemoveStaleLeftovers(const std::string& folder, const std::string& prefix)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::size_t digits = prefix.size();
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
            ++digits;
        if (digits == prefix.size() || digits - prefix.size() > 9)
            continue;
        // What mkdtemp and mkstemp add after the pid: a separator and six letters or digits.
        const std::string rest = name.substr(digits);
        if (!rest.empty() && !(rest.size() == 7 && (rest[0] == '-' || rest[0] == '.')
                               && std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })))
            continue;
        const long pid = std::stol(name.substr(prefix.size(), digits - prefix.size()));
        // Only a process that is gone: kill(pid, 0) fails with ESRCH (one of
        // another user answers EPERM and is alive).
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code removed;
        std::filesystem::remove_all(it->path(), removed);
    }
}

AtomicFile::AtomicFile(const std::string& target) : target_(target)
{
    if (target.empty())
        throw EFileError("Não foi informado o arquivo a gravar");
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(target.c_str(), resolved))
            target_ = resolved;
    }
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail("é uma pasta", EISDIR);
        if (!S_ISREG(st.st_mode)) {
            inPlace_ = true;
            work_ = target_;
            fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0)
                fail("não pôde ser aberto", errno);
            return;
        }
        if ((st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)
            fail("é somente leitura", EACCES);
        mode_ = st.st_mode & 07777;
    } else {
        mode_ = newFileMode();
    }
    // Named by our pid: the next export to this target removes the file a
    // killed run left, and only that.
    const std::string prefix = "." + nameOf(target_) + ".";
    RemoveStaleLeftovers(folderOf(target_), prefix);
    std::string pattern = folderOf(target_) + "/" + prefix + std::to_string(::getpid()) + ".XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        fail("não pôde ser criado na pasta", errno);
    work_ = pattern;
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!inPlace_ && !done_ && !work_.empty())
        ::unlink(work_.c_str());
    done_ = true;
}

void AtomicFile::fail(const std::string& what, int err)
{
    const std::string message =
        "Não foi possível gravar o arquivo \"" + target_ + "\": " + what + " (" + reason(err) + ")";
    discard();
    throw EFileError(message);
}

void AtomicFile::Write(std::string_view bytes)
{
    if (done_)
        throw EInvalidOperation("AtomicFile written after Commit");
    if (!error_.empty())
        return;
    int err = 0;
    if (!writeAll(fd_, bytes, err))
        error_ = "falha na gravação (" + reason(err) + ")";
}

void AtomicFile::Commit()
{
    if (done_)
        throw EInvalidOperation("AtomicFile committed twice");
    if (!error_.empty()) {
        const std::string message = "Não foi possível gravar o arquivo \"" + target_ + "\": " + error_;
        discard();
        throw EFileError(message);
    }
    // A device may not sync; that is no fault of the data written to it.
    if (::fsync(fd_) != 0 && !(inPlace_ && (errno == EINVAL || errno == EROFS)))
        fail("falha na gravação em disco", errno);
    if (!inPlace_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
        fail("falha ao ajustar as permissões", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("falha ao fechar", errno);
    if (!inPlace_) {
        if (::rename(work_.c_str(), target_.c_str()) != 0)
            fail("não pôde substituir o arquivo", errno);
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    done_ = true;
}

void WriteFileAtomically(const std::string& path, std::string_view contents)
{
    AtomicFile f(path);
    f.Write(contents);
    f.Commit();
}

} // namespace korva
