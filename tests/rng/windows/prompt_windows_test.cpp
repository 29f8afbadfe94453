// The entropy prompts (Windows form): the console prompt fed from a pipe, in
// a second run of this test program, and the dialog prompt where the dialog
// cannot be made. (The dialog itself is tested in prompt_dialog.sh, under
// Wine on a virtual display.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "quelvor.h"
#include "rng/prompt.hpp"
#include "support/os.hpp"
#include "support/windows/child_test.hpp"

namespace {

constexpr const char kCallVariable[] = "QUELVOR_TEST_PROMPT_CALL";

struct Prompted {
    int status;
    std::string out;   // what the prompt wrote
    std::string rest;  // the input it left unread
};

// Runs one of the calls of PromptChild with `input` on its standard input.
Prompted prompt_in_child(const char* call, const std::string& input) {
    qvtest::set_env(kCallVariable, call);
    qvtest::ChildTest child("PromptChild.DISABLED_OnePrompt", input);
    qvtest::unset_env(kCallVariable);
    Prompted p{child.wait(), child.section("prompt"), child.section("rest")};
    if (p.status < 0) ADD_FAILURE() << call << ": the child did not run or did not end\n" << child.output();
    return p;
}

TEST(ConsolePrompt, CountsChangesOfCharacterAndEndsAtTheEndOfInput) {
    const std::string eol = qvtest::kTextLineEnd;
    const Prompted c = prompt_in_child("console", "abab\n");
    EXPECT_EQ(c.status, 3) << "a, b, a, b and the line end: 5 x 0.75 bits";
    EXPECT_EQ(c.out, "Please hit random keys then Enter until you reach 100%:" + eol + "\r0%\r0%\r1%\r2%\r2%\r3%" + eol);

    const Prompted repeats = prompt_in_child("console Go:", "aaaab\n");
    EXPECT_EQ(repeats.status, 2) << "a repeated character does not count";
    EXPECT_EQ(repeats.out.rfind("Go:" + eol, 0), 0u) << repeats.out;

    const Prompted too_long = prompt_in_child("console-21", "");
    EXPECT_EQ(too_long.status, 0);
    EXPECT_EQ(too_long.out, "") << "refused before anything is written";
}

TEST(ConsolePrompt, StopsAtTheStrengthOfTheOptions) {
    std::string typing;
    for (int i = 0; i < 200; ++i) typing += i % 2 ? 'x' : 'y';
    const Prompted c = prompt_in_child("export-console-128", typing);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.rest.size(), 200u - 171u) << "171 characters reach 128 bits";
    EXPECT_EQ(c.out.rfind(std::string("Type:") + qvtest::kTextLineEnd + "\r0%", 0), 0u) << c.out;
    EXPECT_NE(c.out.find(std::string("\r99%") + qvtest::kTextLineEnd), std::string::npos);

    // The window prompt is the dialog and nothing else: here, where the
    // program has no dialog template, it ends at once with the time and the
    // cursor position of its start, and reads no console input.
    const Prompted window = prompt_in_child("export-window", typing);
    EXPECT_EQ(window.status, 0);
    EXPECT_EQ(window.out, "");
    EXPECT_EQ(window.rest, typing);
}

// The other process: one prompt, chosen by the variable ("console" with an
// optional text after a space, "console-21", "export-console-128",
// "export-window"). The exit status is the prompt's result; its output and
// the input it left follow the section lines.
TEST(PromptChild, DISABLED_OnePrompt) {
    const char* value = std::getenv(kCallVariable);
    ASSERT_NE(value, nullptr);
    const std::string call = value;
    std::printf("@@ prompt\n");
    std::fflush(stdout);
    int status = -1;
    if (call.rfind("console", 0) == 0 && (call.size() == 7 || call[7] == ' ')) {
        std::uint8_t d[20];
        const std::string text = call.size() > 8 ? call.substr(8) : "";
        status = quelvor::console_prompt(d, sizeof d, 112, text.empty() ? nullptr : text.c_str(), 0);
    } else if (call == "console-21") {
        std::uint8_t d[21];
        status = quelvor::console_prompt(d, sizeof d, 112, nullptr, 0) == -1 ? 0 : 1;
    } else if (call == "export-console-128") {
        unsigned char out[32];
        status = RNG_BytesWithPrompt(out, sizeof out, "Type:", RNG_OPT_CONSOLE_PROMPT | RNG_OPT_STRENGTH_128);
    } else if (call == "export-window") {
        unsigned char out[8];
        status = RNG_BytesWithPrompt(out, sizeof out, nullptr, 0);
    }
    std::printf("@@ rest\n");
    for (int ch; (ch = std::getchar()) != EOF;) std::putchar(ch);
    std::fflush(stdout);
    std::_Exit(status);
}

}  // namespace
