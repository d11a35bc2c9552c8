#pragma once
// A password kept in a file (`--password-file`, `--gm-password-file`): its first line, without
// the CR/LF that ends it. The file stays the only place the password is written.

#include <optional>
#include <string>

namespace tablelink {

struct PasswordFile {
    std::string password;
    // Others than its owner may read it: the password is theirs as well.
    bool readableByOthers = false;
};

// None, with what is wrong in `problem`, for a file that cannot be read or whose first line is
// empty.
std::optional<PasswordFile> readPasswordFile(const std::string& path, std::string* problem);

// The notice of a file that others may read, naming what to do.
std::string passwordFileReadableNotice(const std::string& path);

} // namespace tablelink
