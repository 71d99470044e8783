/*
 * Loads a text file whole after checking its encoding, and cuts text into lines. LineReader hands
 * out views and copies nothing, so the text it was given must outlive the reader and its lines.
 */
#include "sys/TextFile.h"

#include <utility>

namespace sealer {

namespace textfile {

Expected<std::string> ReadText(const std::string& path)
{
    Expected<std::string> read = ReadBoundedFile(path, kMaxSize);
    if (!read) return read;
    std::string content = std::move(read).value();
    const std::string_view text(content);
    auto refused = [&](Status::Reason reason) {
        return Status::Failure(Status::Op::Read, path, reason);
    };
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return refused(Status::Reason::Utf16);
    // The position tells the two apart: "A" is 41 00 or 00 41 in UTF-16, so its zero byte is at
    // index 1 or 0. A first zero further on is reported as NotText.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        // UTF-16 writes every ASCII character with a zero byte before or after it.
        return refused(nul < 2 ? Status::Reason::Utf16 : Status::Reason::NotText);
    }
    if (text.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    return content;
}

LineReader::LineReader(std::string_view text)
    : m_text(text),
      m_end(text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos
                ? '\r'
                : '\n')
{
}

bool LineReader::Next(std::string_view& line)
{
    // A text that ends with a line end gives no extra empty line: after "a\n" m_pos is 2, the
    // size.
    if (m_pos >= m_text.size()) return false;
    size_t end = m_text.find(m_end, m_pos);
    if (end == std::string_view::npos) {
        line = m_text.substr(m_pos);
        m_pos = m_text.size();
        return true;
    }
    line = m_text.substr(m_pos, end - m_pos);
    m_pos = end + 1;
    if (m_end == '\n' && line.ends_with('\r')) line.remove_suffix(1);
    return true;
}

}  // namespace textfile

}  // namespace sealer
