/*
 * Reads a password from the first line of a file and words the notice for a file that others can
 * read. Type and mode come from the open descriptor, so they describe the very file that is read,
 * even if the path is replaced meanwhile. A failure writes its reason through `problem`, which
 * must not be null.
 */
#include "cli/password_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tablelink {

namespace {

// A first line longer than this is no password anyone types.
constexpr std::size_t kMaxPasswordBytes = 4096;

// Closes the file on each return path of readPasswordFile; a negative fd was never opened.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<PasswordFile> readPasswordFile(const std::string& path, std::string* problem) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat status {};
    // When open fails, the short circuit skips fstat, so errno still holds the reason from open.
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        *problem = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        *problem = path + ": not a file";
        return std::nullopt;
    }
    std::string text;
    std::array<char, 1024> buffer{};
    while (text.size() <= kMaxPasswordBytes && text.find('\n') == std::string::npos) {
        const ssize_t got = ::read(file.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *problem = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    PasswordFile read;
    read.password = text.substr(0, text.find('\n'));
    while (!read.password.empty() && read.password.back() == '\r')
        read.password.pop_back();
    // The rest of the buffer held what followed the line; it goes with the buffer.
    std::fill(text.begin(), text.end(), '\0');
    if (read.password.empty()) {
        *problem = path + ": the first line is empty";
        return std::nullopt;
    }
    // The loop stops only past the limit, so an overlong line gets here: 5000 bytes, read in full
    // 1024-byte chunks, end the loop at 5120 and are refused, while 4096 pass.
    if (read.password.size() > kMaxPasswordBytes) {
        *problem = path + ": the first line is longer than 4096 bytes";
        return std::nullopt;
    }
    read.readableByOthers = (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
    return read;
}

std::string passwordFileReadableNotice(const std::string& path) {
    return "パスワードのファイル " + path + " は他のユーザーも読めます (chmod 600 " + path + ")";
}

} // namespace tablelink
