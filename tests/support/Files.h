#pragma once
// Whole files, directories as a test compares them, and contents to fill
// test files with.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testsupport {

// The bytes of the file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Creates or replaces the file with `content`; throws when that fails.
void WriteFile(const std::filesystem::path& path, std::string_view content);

// Every regular file directly in `dir`: name -> content.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);

// Deterministic bytes of every value, different for every seed.
std::string Pattern(size_t size, unsigned seed = 1);

// config.ini's text with the value of its "Language" key set to `tag`
// (lines end in "\n" afterwards).
std::string WithLanguage(std::string_view configText, std::string_view tag);

}  // namespace testsupport
