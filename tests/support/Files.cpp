/*
 * Reads and writes whole files in binary, and makes repeatable contents and edited config text for
 * tests.
 */
#include "support/Files.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a failure that shows up only then is still caught by the test
    // below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

std::string Pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::string WithLanguage(std::string_view configText, std::string_view tag)
{
    std::istringstream in{std::string(configText)};
    std::string line, out;
    bool isValue = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += (isValue ? std::string(tag) : line) + "\n";
        // A line that was just replaced is never taken for a key. With tag "de",
        // "Language\r\nen\r\n" becomes "Language\nde\n".
        isValue = !isValue && line == "Language";
    }
    return out;
}

}  // namespace testsupport
