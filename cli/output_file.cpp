/*
 * Sends results to standard output or to a named path and turns each failed system call into a
 * thrown Failure with its errno text. For a path, the kind of thing already standing there decides
 * the way: a new name, a regular file or a link to one goes through a temporary file and a rename,
 * and the rest is opened and written in place. Both ways share one loop that copes with short
 * writes. Standard output is buffered by stdio, so finishStandardOutput has to run after the last
 * writeStandardOutput for late errors to show.
 */
#include "cli/output_file.h"

#include "cli/failure.h"
#include "runtime/visible_text.h"
#include "texts/sim_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velkora::sim {

namespace {

[[noreturn]] void writeError(int error)
{
    throw Failure{say(SimText::simWriteError, {{"reason", std::strerror(error)}}), exitFailure};
}

// errno is passed in as a value, since building the message may itself change errno.
[[noreturn]] void fileError(const std::string& path, SimText what, int error)
{
    throw Failure{say(what, {{"file", visibleText(path)}, {"reason", std::strerror(error)}}), exitFailure};
}

// Writes everything, retrying short writes and interruptions; 0 or errno.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // After a short write only the rest is sent: if 4096 of 10000 bytes went out, the next
        // call starts at byte 4096 with 5904 left.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void writeDirectly(const std::string& path, std::string_view bytes)
{
    // Without O_CREAT and O_TRUNC this neither makes a file nor empties one; it only writes to
    // what already exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fileError(path, SimText::simCannotOpen, errno);
    const int error = writeAll(fd, bytes);
    // The write error was saved before close, which could overwrite errno.
    if (error != 0) {
        ::close(fd);
        fileError(path, SimText::simCannotWrite, error);
    }
    if (::close(fd) != 0)
        fileError(path, SimText::simCannotWrite, errno);
}

mode_t creationMode()
{
    // The umask can be read only by setting it, so it is 0 for a moment and is then put back. With
    // a umask of 022 the result is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

void writeByRename(const std::string& path, std::string_view bytes)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file stays in the target's folder because rename cannot cross file systems.
    // "out/a.svg" gives "out/.a.svg.XXXXXX", and mkstemp replaces the six X in place.
    std::string temporary = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fileError(path, SimText::simCannotWrite, errno);
    int error = writeAll(fd, bytes);
    // mkstemp creates the file for its owner alone (0600), so the usual mode is set here. From
    // here on each step runs only while error is 0, which keeps the first cause for the message.
    if (error == 0 && ::fchmod(fd, creationMode()) != 0)
        error = errno;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after an error, but a close error counts only if nothing
    // failed earlier.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        fileError(path, SimText::simCannotWrite, error);
    }
}

} // namespace

void writeStandardOutput(std::string_view text)
{
    // A full match only means that stdio took the bytes; they may still sit in its buffer.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        writeError(errno);
}

void finishStandardOutput()
{
    // ferror stays set after an earlier failed write, so this also catches one that the flush
    // itself no longer reports.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        writeError(errno);
}

void writeFile(const std::string& path, std::string_view bytes)
{
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and hide the link case below.
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            fileError(path, SimText::simCannotWrite, errno);
        writeByRename(path, bytes);
        return;
    }
    if (S_ISREG(status.st_mode)) {
        writeByRename(path, bytes);
        return;
    }
    if (S_ISLNK(status.st_mode)) {
        // A link to a regular file: the file is replaced, the link kept.
        // Links into /dev and /proc (/dev/stdout) name open files of this
        // process and are written as they are.
        char resolved[PATH_MAX];
        struct stat target {};
        // A link whose target is missing fails realpath and falls through to writeDirectly, which
        // creates nothing and so reports the error.
        if (path.rfind("/dev/", 0) != 0 && path.rfind("/proc/", 0) != 0 && ::realpath(path.c_str(), resolved) &&
            std::strncmp(resolved, "/proc/", 6) != 0 && ::stat(resolved, &target) == 0 && S_ISREG(target.st_mode)) {
            writeByRename(resolved, bytes);
            return;
        }
    }
    writeDirectly(path, bytes);
}

} // namespace velkora::sim
