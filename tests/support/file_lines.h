#pragma once
// A file's lines as the tests of the log files read them back: split at each line feed, the bytes
// as they were written.

#include <fstream>
#include <string>
#include <vector>

namespace tablelink::test {

inline std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

} // namespace tablelink::test
