/*
 * Fills help page and manual page templates with the program's own data and catalogue texts.
 * FillPage copies the template up to each "{{", splits what stands before the "}}" at the bars and
 * adds the matching text in the markup of the format. Rows and MethodRows build the table rows,
 * and Html and Roff do the escaping. The command-line reference is itself a template, which
 * FillPage fills by calling itself. The first placeholder that cannot be matched ends the work,
 * and no partial page is returned.
 */
#include "cli/HelpPageWriter.h"

#include "cli/CommandLine.h"
#include "engine/CipherMethod.h"
#include "engine/PasswordRules.h"
#include "i18n/TextIds.h"

#include <Version.h>

#include <string_view>

namespace sealer {

namespace {

// Takes plain text, not markup: an entity already in it is escaped again, so "&lt;" becomes
// "&amp;lt;". Apply it once to each text.
std::string Html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Text for a manual page: backslashes and hyphens as roff wants them, and a
// line that would begin with a control character made plain.
std::string Roff(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        // The zero-width \& keeps a next line that begins with a dot or an apostrophe from being
        // read as a roff request; the test after the loop does the same for the first line.
        if (c == '\n') out += "\\&";
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// A label as the window shows it: "&&" is an ampersand, a single "&" only
// marks the next letter as the mnemonic.
std::string WithoutMnemonic(const std::string& label)
{
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        // Skipping the marker and copying what follows serves both cases: "&Open" gives "Open",
        // and "A && B" gives "A & B". An ampersand at the very end has nothing to mark and stays.
        if (label[i] == '&' && i + 1 < label.size()) ++i;
        out += label[i];
    }
    return out;
}

// Gives at least one part, even for empty text, so FillPage can read parts[0] without a check.
// Empty parts are kept: "text|" gives "text" and an empty string.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string Rows(PageFormat format, const std::vector<CliHelpRow>& rows)
{
    std::string out;
    for (const CliHelpRow& row : rows) {
        if (format == PageFormat::Html)
            out += "<tr><td><code>" + Html(row.name) + "</code></td><td>" + Html(row.description) +
                   "</td></tr>\n";
        else
            out += ".TP\n.B " + Roff(row.name) + "\n" + Roff(row.description) + "\n";
    }
    return out;
}

std::string MethodRows(PageFormat format, const TextLookup& text, const std::string& yes,
                       const std::string& no)
{
    std::string out;
    const auto row = [&](CipherMethod method) {
        const int number = static_cast<int>(method);
        if (format == PageFormat::Manual) {
            // The quotes make the bracketed part one argument of .BR, set in roman after the bold
            // name.
            out += ".TP\n.BR " + std::string(MethodName(method)) + " \" (" +
                   std::to_string(number) + ", " + Roff(MethodTakesPassword(method) ? yes : no) +
                   ")\"\n" + Roff(text(TextId::MethodInfos[number])) + "\n";
            return;
        }
        out += "<tr><td>" + std::to_string(number) + "</td><td><code>" +
               std::string(MethodName(method)) + "</code></td><td>" +
               Html(text(TextId::MethodNames[number])) + "</td><td>" +
               Html(MethodTakesPassword(method) ? yes : no) + "</td><td>" +
               Html(text(TextId::MethodInfos[number])) + "</td></tr>\n";
    };
    // Sealed is written first and skipped in the loop, or it would be listed twice; the others
    // follow by number.
    row(CipherMethod::Sealed);
    for (int number = 0; number < kCipherMethodCount; ++number)
        if (static_cast<CipherMethod>(number) != CipherMethod::Sealed)
            row(static_cast<CipherMethod>(number));
    return out;
}

// Goes into the page as it stands, without escaping. The raw string ends at the first closing
// bracket followed by a double quote, so the rules must not contain that pair.
constexpr const char* kStyle = R"(<style>
body { font-family: sans-serif; max-width: 46em; margin: 2em auto; padding: 0 1em; color: #1c2a44; background: #ffffff; line-height: 1.45; }
h1 { color: #162c5c; border-bottom: 3px solid #e8b230; padding-bottom: .3em; }
h2 { color: #136a74; margin-top: 1.6em; }
table { border-collapse: collapse; }
td, th { border: 1px solid #c8d0dc; padding: .3em .6em; text-align: left; vertical-align: top; }
.warn { background: #fff4d6; border-left: 4px solid #e8b230; padding: .5em 1em; }
code, pre { background: #eef2f6; padding: 0 .2em; }
td code { white-space: nowrap; }
pre { white-space: pre-wrap; }
@media (prefers-color-scheme: dark) {
  body { color: #e4e8ee; background: #1e2228; }
  h1 { color: #a9c4f5; }
  h2 { color: #7fd3dc; }
  td, th { border-color: #4a5260; }
  .warn { background: #3a3220; }
  code, pre { background: #2c323c; }
}
</style>)";

// The command-line tool's reference on a help page, the same in every
// language: what differs is filled from the catalogue.
constexpr const char* kCliReferenceHtml = R"({{synopsis}}
<table>
{{commands}}
</table>
<p>{{text|1124}}</p>
<table>
{{options}}
</table>
<p>{{cli-passwords}}</p>
<p>{{cli-writing}}</p>
<p>{{cli-messages}}</p>
<p id="exit">{{cli-exit}}</p>)";

}  // namespace

Expected<std::string> FillPage(const std::string& page, PageFormat format, const TextLookup& text,
                               const std::vector<LanguageInfo>& languages)
{
    const bool html = format == PageFormat::Html;
    const auto escape = [&](const std::string& plain) { return html ? Html(plain) : Roff(plain); };
    const auto mistyped = [](const std::string& placeholder) {
        return Status::Failure(Status::Op::Read, {}, Status::Reason::PagePlaceholder, placeholder);
    };
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = page.find("{{", at);
        // With no further "{{", `open` is npos and substr gives the rest of the page.
        out += page.substr(at, open - at);
        if (open == std::string::npos) return out;
        const size_t close = page.find("}}", open);
        // With no closing braces to quote up to, the failure shows at most 30 characters from the
        // opening ones on.
        if (close == std::string::npos) return mistyped(page.substr(open, 30));
        const std::string inner = page.substr(open + 2, close - open - 2);
        const std::string placeholder = "{{" + inner + "}}";
        // A brace inside is a placeholder typed one brace short.
        if (inner.find_first_of("{}") != std::string::npos) return mistyped(placeholder);
        const std::vector<std::string> parts = Split(inner, '|');
        const std::string& name = parts[0];
        // The placeholder is `name` and takes `count` values.
        const auto is = [&](std::string_view wanted, size_t count) {
            // The name is itself one of the parts, hence the 1: "{{min}}" has one part and matches
            // with 0 values, while "{{min|8}}" has two and ends as mistyped.
            return name == wanted && parts.size() == count + 1;
        };
        if (is("text", 1)) {
            // With one to five digits std::stoi can neither throw nor overflow; the largest number
            // is 99999.
            if (parts[1].empty() || parts[1].size() > 5 ||
                parts[1].find_first_not_of("0123456789") != std::string::npos)
                return mistyped(placeholder);
            const int number = std::stoi(parts[1]);
            // The marker has to go before the escaping: Html would turn "&Open" into "&amp;Open",
            // and removing the ampersand then would leave "amp;Open".
            out += escape(WithoutMnemonic(text(number)));
        } else if (is("methods", 2)) {
            out += MethodRows(format, text, parts[1], parts[2]);
        } else if (is("min", 0) || is("max", 0)) {
            out += std::to_string(name == "min" ? kMinPasswordLength : kMaxPasswordLength);
        } else if (is("synopsis", 0)) {
            // .nf and .fi switch line filling off and on, so each form keeps its own line as in
            // the pre block. The font codes are added outside Roff, which would escape their
            // backslashes.
            out += html ? "<pre>" : ".nf\n";
            for (const std::string& form : UsageForms(text))
                out += (html ? std::string(kCliProgramName)
                             : "\\fB" + Roff(kCliProgramName) + "\\fR") +
                       " " + escape(form) + "\n";
            out += html ? "</pre>" : ".fi";
        } else if (is("commands", 0)) {
            out += Rows(format, CliCommandRows(text));
        } else if (is("options", 0)) {
            out += Rows(format, CliOptionRows(text));
        } else if (is("cli-passwords", 0)) {
            out += escape(PasswordParagraph(text));
        } else if (is("cli-writing", 0)) {
            out += escape(text(TextId::CliWritingParagraph));
        } else if (is("cli-messages", 0)) {
            out += escape(
                FillPlaceholders(text(TextId::CliMessagesParagraph), {{"config", "config.ini"}}));
        } else if (is("cli-exit", 0)) {
            out += escape(text(TextId::CliExitParagraph));
        } else if (is("languages", 0)) {
            out += html ? "<ul>\n" : "";
            for (const LanguageInfo& language : languages)
                out += html ? "<li>" + Html(language.name) + " <code>" + Html(language.tag) +
                                  "</code></li>\n"
                            : ".TP\n.B " + Roff(language.tag) + "\n" + Roff(language.name) + "\n";
            out += html ? "</ul>" : "";
        } else if (is("cli-reference", 0) && html) {
            // kCliReferenceHtml must not contain {{cli-reference}} itself, or this call would
            // never end.
            Expected<std::string> reference = FillPage(kCliReferenceHtml, format, text, languages);
            if (!reference) return reference.status();
            out += *reference;
        } else if (is("style", 0) && html) {
            out += kStyle;
        } else if (is("version", 0)) {
            out += SEALER_VERSION;
        } else if (is("product-version", 0)) {
            out += escape(FillPlaceholders(
                text(TextId::AboutProduct),
                {{"product", text(TextId::MessageCaption)}, {"version", SEALER_VERSION}}));
        } else {
            return mistyped(placeholder);
        }
        // Goes on behind the closing braces in the template, so braces in a text just filled in
        // are not read as a placeholder.
        at = close + 2;
    }
}

}  // namespace sealer
