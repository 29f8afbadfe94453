// A small file system of the test's own, to see what the library does when
// the disk is full: a tmpfs of a few pages mounted on a fresh directory, in a
// mount namespace of this process where it can have one (so that nothing is
// left mounted if the test dies). Mounting takes the right to mount (root, as
// in CI); without it the file system is not available and why() says so.
#pragma once
#include <cstddef>
#include <string>

#include "support/vec_file.hpp"

namespace qvtest {

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes = 64 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool available() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string file(const std::string& name) const { return dir_.path() + "/" + name; }
    // Takes all the room that is left with a file of its own, so that the next
    // write that needs a new block fails (ENOSPC); empty() gives it back.
    void fill();
    void empty();

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace qvtest
