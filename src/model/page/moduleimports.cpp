/*
 * Scans JavaScript source for static imports and re-exports whose specifiers are addresses, and
 * appends each as a module-import reference. Reader walks the text once, skipping comments,
 * strings, template literals and regular expressions so that words inside them are not taken as
 * keywords. It tracks brace depth so that only "import" and "export" at depth 0 start a statement.
 * m_operand tells a regex "/" from a division. Each template substitution records its depth in
 * m_templates so that the matching "}" resumes the template text. statement reads up to "from",
 * and add keeps only relative, rooted or absolute addresses.
 */
#include "model/page/moduleimports.h"

#include <array>
#include <string>

namespace {

using namespace std::string_view_literals;

bool isIdentifierChar(char c)
{
    // Bytes of 0x80 and above count as identifier characters, so a UTF-8 name stays one word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
           || uint8_t(c) >= 0x80;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Words after which a "/" starts a regular expression.
bool operandFollows(std::string_view word)
{
    // After these keywords an expression begins, so in "return /x/" the slash opens a regex. After
    // any other word, as in "a / b", it divides.
    static constexpr std::array kWords
        = {"return"sv, "typeof"sv, "case"sv, "do"sv,    "else"sv,  "in"sv,    "of"sv,
           "new"sv,    "delete"sv, "void"sv, "throw"sv, "yield"sv, "await"sv, "instanceof"sv};
    for (std::string_view known : kWords) {
        if (word == known)
            return true;
    }
    return false;
}

class Reader
{
public:
    explicit Reader(std::string_view text)
        : m_text(text)
    {}

    void run(std::vector<PageReference> &references)
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (isSpace(c)) {
                ++m_pos;
            } else if (c == '/' && next(1) == '/') {
                const size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end;
            } else if (c == '/' && next(1) == '*') {
                const size_t end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 2;
            } else if (c == '"' || c == '\'') {
                std::string ignored;
                string(ignored);
                m_operand = false;
            } else if (c == '`') {
                ++m_pos;
                templateLiteral();
                m_operand = false;
            } else if (c == '/') {
                ++m_pos;
                // A "/" is a regex only where an operand is expected; otherwise it is division.
                // regex() consumes the literal through its flags.
                if (m_operand)
                    regex();
                m_operand = true;
            } else if (isIdentifierChar(c)) {
                const size_t start = m_pos;
                while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos]))
                    ++m_pos;
                const std::string_view word = m_text.substr(start, m_pos - start);
                // A word directly after "." is a property, such as "obj.import", not a keyword.
                const bool member = m_previous == '.';
                // Import and export statements are recognised only outside every brace, so a word
                // "import" inside a block or function body is passed over.
                if (!member && m_depth == 0 && (word == "import" || word == "export"))
                    statement(word == "import", references);
                m_operand = !member && operandFollows(word);
                // 'a' records that a word, not a dot, came last.
                m_previous = 'a';
                continue;
            } else {
                ++m_pos;
                if (c == '{')
                    ++m_depth;
                else if (c == '}') {
                    // A "}" at the depth recorded for a substitution closes "${…}" and resumes the
                    // template. In `a${b}c`, "${" raises the depth to 1 and records 1; this "}"
                    // pops it and goes on scanning "c`".
                    if (!m_templates.empty() && m_templates.back() == m_depth) {
                        m_templates.pop_back();
                        --m_depth;
                        templateLiteral();
                        m_operand = false;
                        m_previous = '`';
                        continue;
                    }
                    if (m_depth > 0)
                        --m_depth;
                }
                // After ")", "]" or "}" a "/" divides, as in "(a) / 2". After other punctuation
                // such as "=" or "(", it starts a regex.
                m_operand = !(c == ')' || c == ']' || c == '}');
            }
            // Set from the last character consumed, so whitespace also counts as the previous
            // character.
            if (m_pos > 0)
                m_previous = m_text[m_pos - 1];
        }
    }

private:
    char next(size_t ahead) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }

    void skipSpaceAndComments()
    {
        for (;;) {
            while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
                ++m_pos;
            if (next(0) == '/' && next(1) == '/') {
                const size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end;
            } else if (next(0) == '/' && next(1) == '*') {
                const size_t end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // A string literal at m_pos, its escapes of quotes and backslashes resolved.
    void string(std::string &value)
    {
        const char quote = m_text[m_pos++];
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == quote || c == '\n')
                return;
            if (c == '\\' && m_pos < m_text.size()) {
                value += m_text[m_pos++];
                continue;
            }
            value += c;
        }
    }

    // After "`" or the "}" that ends a substitution: up to "`" or "${".
    void templateLiteral()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '\\') {
                ++m_pos;
            } else if (c == '`') {
                return;
            } else if (c == '$' && next(0) == '{') {
                ++m_pos;
                ++m_depth;
                m_templates.push_back(m_depth);
                m_operand = true;
                return;
            }
        }
    }

    // After the opening "/".
    void regex()
    {
        // Inside a character class such as [/] a slash does not end the literal. A newline ends an
        // unterminated one.
        bool inClass = false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '\\') {
                ++m_pos;
            } else if (c == '\n') {
                return;
            } else if (c == '[') {
                inClass = true;
            } else if (c == ']') {
                inClass = false;
            } else if (c == '/' && !inClass) {
                while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos]))
                    ++m_pos; // flags
                return;
            }
        }
    }

    // After "import" or "export" at the top level.
    void statement(bool isImport, std::vector<PageReference> &references)
    {
        skipSpaceAndComments();
        const char c = next(0);
        // "import(" and "import.meta" are expressions, not statements.
        if (isImport && (c == '(' || c == '.'))
            return; // import() and import.meta
        // A side-effect import, such as "import './x.js'", has its specifier straight away.
        if (isImport && (c == '"' || c == '\'')) {
            add(references);
            return;
        }
        // Up to "from" and its string, or the end of the statement.
        while (m_pos < m_text.size()) {
            skipSpaceAndComments();
            const char d = next(0);
            if (d == ';' || d == '\0')
                return;
            if (d == '"' || d == '\'') {
                std::string ignored;
                string(ignored);
                continue;
            }
            if (d == '{' || d == '}' || d == ',' || d == '*') {
                ++m_pos;
                continue;
            }
            if (!isIdentifierChar(d))
                return; // an exported expression, not a re-export
            const size_t start = m_pos;
            while (m_pos < m_text.size() && isIdentifierChar(m_text[m_pos]))
                ++m_pos;
            const std::string_view word = m_text.substr(start, m_pos - start);
            if (word == "from") {
                skipSpaceAndComments();
                if (next(0) == '"' || next(0) == '\'')
                    add(references);
                return;
            }
            // An export of a declaration has no "from", so the scan stops there.
            if (!isImport
                && (word == "function" || word == "class" || word == "const" || word == "let" || word == "var"
                    || word == "default" || word == "async"))
                return; // a declaration, not a re-export
        }
    }

    void add(std::vector<PageReference> &references)
    {
        std::string specifier;
        string(specifier);
        m_operand = false;
        // Only addresses; a bare name needs an import map.
        const bool address = specifier.rfind("./", 0) == 0 || specifier.rfind("../", 0) == 0
                             || specifier.rfind('/', 0) == 0 || specifier.find("://") != std::string::npos;
        if (!address)
            return;
        PageReference reference;
        reference.address = std::move(specifier);
        reference.role = ReferenceRole::ModuleImport;
        reference.fetchedAs = ResourceType::JavaScript;
        reference.module = true;
        references.push_back(std::move(reference));
    }

    std::string_view m_text;
    size_t m_pos = 0;
    // Brace depth; a "}" at depth 0 leaves it at 0.
    int m_depth = 0;
    std::vector<int> m_templates; // the depths at which substitutions ${…} end
    bool m_operand = true;        // a "/" here starts a regular expression
    char m_previous = '\0';
};

} // namespace

// Appends to references without clearing what is already there.
void ScanModuleImports(std::string_view script, std::vector<PageReference> &references)
{
    Reader(script).run(references);
}
