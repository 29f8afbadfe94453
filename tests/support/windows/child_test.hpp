// Another run of this test program for one of its tests: the Windows form of
// a fork. The test is named DISABLED_... so that only such a run takes it;
// it learns what to do from environment variables set before the start, which
// the child inherits. Its standard input is a pipe that is fed `input` and
// then closed; its standard output and error are collected.
#pragma once
#include <string>

namespace qvtest {

class ChildTest {
public:
    ChildTest(const std::string& test, const std::string& input = "");
    ~ChildTest();  // ends a child that is still running
    ChildTest(const ChildTest&) = delete;
    ChildTest& operator=(const ChildTest&) = delete;
    bool started() const { return process_ != nullptr; }
    // Waits for the end: the exit status, or -1 when the child did not start
    // or did not end within `ms` milliseconds (it is ended then).
    int wait(unsigned ms = 60000);
    // What the child wrote, once wait has returned.
    const std::string& output() const { return output_; }
    // A section of the output that the child's test began with a line
    // "@@ name": what follows that line, up to the next line that begins
    // with "@@ " or the end. So a test's own output is told from that of
    // the test program around it.
    std::string section(const std::string& name) const;

private:
    void* process_ = nullptr;
    void* reader_ = nullptr;  // the thread that collects the output
    void* out_ = nullptr;     // the reading end of the output pipe
    std::string output_;
    int status_ = -1;
    bool waited_ = false;
};

}  // namespace qvtest
