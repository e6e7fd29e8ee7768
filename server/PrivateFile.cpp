#include "server/PrivateFile.h"

#include "platform/core/Exception.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korva::server {

// Replaces the file whole or not at all: the text goes to a new file beside
// it (created, never opened through a link), reaches the disk, and only then
// takes the name; a link planted under the name is replaced, never followed.
void WritePrivateFile(const std::string& path, const std::string& content)
{
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    auto fail = [&](int fd) {
        const std::string reason = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        throw EDatabaseError("ORA-00600: internal error: cannot write " + path + ": " + reason);
    };
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(fd);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0)
            fail(fd);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw EDatabaseError("ORA-00600: internal error: cannot write " + path + ": " + std::strerror(errno));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail(-1);
}

} // namespace korva::server
