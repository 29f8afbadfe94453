// A small file system of the test's own, to see what the library does when
// the disk is full. On POSIX systems it is a tmpfs of a few pages mounted on a
// fresh directory, in a mount namespace of this process where it can have one
// (so that nothing stays mounted if the test dies); mounting takes the right
// to mount (root, as in CI). On Windows it is a fresh directory in the one
// named by QUELVOR_TEST_SMALL_FS, a small file system that the test's driver
// provides (under Wine, a tmpfs seen through drive Z:). Without one it is not
// available, and why() says why.
#pragma once
#include <string>

namespace qvtest {

class SmallFileSystem {
public:
    SmallFileSystem();
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool available() const { return !path_.empty(); }
    const std::string& why() const { return why_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Takes all the room that is left with a file of its own, so that the next
    // write that needs a new block fails; empty() gives it back.
    void fill();
    void empty();

private:
    std::string path_, why_;
    bool mounted_ = false;
};

}  // namespace qvtest
