/*
 * Reads and edits a text of key and value lines. Each call loads the whole file again and keeps
 * nothing between calls. The two writers build the complete new content in memory and hand it to
 * textfile::ReplaceContent as their last step, so an earlier failure returns before the file is
 * touched. WriteOrAddValue passes a key it finds on to WriteValue.
 */
#include "sys/ConfigFile.h"

#include "sys/TextFile.h"

namespace sealer {

namespace configfile {

Expected<std::string> Read(const std::string& path)
{
    Expected<std::string> text = textfile::ReadText(path);
    if (text && text->empty())
        return Status::Failure(Status::Op::Read, path, Status::Reason::Empty);
    return text;
}

std::string ValueIn(std::string_view text, const std::string& key)
{
    textfile::LineReader lines(text);
    std::string_view line;
    std::string result;
    while (lines.Next(line)) {
        // A later entry overwrites an earlier one: lines k, 1, k, 2 give "2". With k, 1, k the
        // last key has no value line, so the result falls back to empty.
        if (line == key) result = lines.Next(line) ? std::string(line) : std::string();
    }
    return result;
}

Status WriteValue(const std::string& path, const std::string& key, const std::string& value)
{
    const Expected<std::string> text = Read(path);
    if (!text) return text.status();
    textfile::LineReader lines(*text);
    std::string content;
    content.reserve(text->size() + value.size());
    std::string_view line;
    bool replaceNext = false;
    while (lines.Next(line)) {
        // The new value line is compared with the key in turn.
        const std::string_view written = replaceNext ? std::string_view(value) : line;
        replaceNext = written == key;
        content.append(written);
        content += textfile::LineEnd();
    }
    // Still set after the loop only when the last line was the key, so no line was left to take
    // the value.
    if (replaceNext)
        return Status::Failure(Status::Op::Write, path, Status::Reason::KeyWithoutValue, key);
    return textfile::ReplaceContent(path, content);
}

Status WriteOrAddValue(const std::string& path, const std::string& key, const std::string& value)
{
    const Expected<std::string> text = Read(path);
    if (!text) return text.status();
    textfile::LineReader lines(*text);
    std::string_view line;
    while (lines.Next(line))
        if (line == key) return WriteValue(path, key, value);
    std::string content = *text;
    // Without this a last line "1" and a new key "k" would join into "1k".
    if (!content.empty() && content.back() != '\n') content += textfile::LineEnd();
    content += key + textfile::LineEnd() + value + textfile::LineEnd();
    return textfile::ReplaceContent(path, content);
}

Expected<bool> HasLine(const std::string& path, const std::string& line)
{
    // Not Read: an empty file simply has no such line and gives false, not a failure.
    const Expected<std::string> text = textfile::ReadText(path);
    if (!text) return text.status();
    textfile::LineReader lines(*text);
    std::string_view current;
    while (lines.Next(current))
        if (current == line) return true;
    return false;
}

}  // namespace configfile

}  // namespace sealer
