// Passwords: the first line of a file, or asked on the terminal without echo.
#include "os.hpp"
#include "tool.hpp"

namespace qvtool {

// Fetches a password as raw bytes without its line end, from a file or from the terminal.
// Prompting goes through ask, which turns the three results of os_ask_password into success or a
// printed message. An empty password is refused at the prompt but let through from a file, so a
// caller that minds must check the size itself.
const Opt kPromptOpt{'p', "prompt", nullptr,
                     "ask for the password on the terminal, without echo (twice\nwhen it is a new one)"};
const Opt kPasswordFileOpt{'P', "password-file", "FILE", "the first line of FILE is the password (\"-\": standard input)"};

bool read_password_file(const Command& cmd, const std::string& name, SecretBytes& password) {
    SecretBytes raw;
    if (!read_secret_file(cmd, name, 64 * 1024, raw)) return false;
    std::size_t n = 0;
    while (n < raw.size() && raw.v[n] != '\n') ++n;
    // A file from Windows ends its line in "\r\n": "ab\r\ncd" stops at n = 3, and dropping the
    // '\r' leaves "ab".
    if (n > 0 && raw.v[n - 1] == '\r') --n;
    password.v.assign(raw.v.begin(), raw.v.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

namespace {

// One answer from the terminal, kept in a wiped buffer.
bool ask(const Command& cmd, const char* question, SecretBytes& answer) {
    std::string text, why;
    const int got = os_ask_password(question, text, why);
    if (got == 0) {
        answer.v.assign(text.begin(), text.end());
        wipe(text);
        return true;
    }
    // A read that fails midway can leave part of the password in text.
    wipe(text);
    // Positive means no terminal could be used, so -P is suggested; negative means one was there
    // but failed.
    if (got > 0)
        fail(cmd, "no terminal to ask for the password on (" + why +
                      "): give it with -P FILE, or -P - on standard input");
    else
        fail(cmd, "cannot read the password from the terminal: " + why);
    return false;
}

}  // namespace

bool prompt_password(const Command& cmd, bool twice, SecretBytes& password) {
    if (!ask(cmd, twice ? "New password: " : "Password: ", password)) return false;
    if (password.size() == 0) return fail(cmd, "the password is empty; nothing was done"), false;
    if (!twice) return true;
    SecretBytes again;
    if (!ask(cmd, "The same password again: ", again)) return false;
    if (again.v != password.v) return fail(cmd, "the two passwords differ; nothing was done"), false;
    return true;
}

}  // namespace qvtool
