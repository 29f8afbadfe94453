// Input files for hashing, with the text mode that reads CR LF as LF and
// stops at a 0x1A byte, the same on every platform.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>

#include "platform/platform.hpp"

namespace quelvor::platform {

InputFile::InputFile(const char* name, bool text) : text_(text) {
    // A plain read-only open: on this platform nothing keeps others from
    // reading or writing the file at the same time.
    if (name) file_ = std::fopen(name, "rbe");
}

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

std::size_t InputFile::read(std::uint8_t* out, std::size_t n) {
    if (!file_ || ended_ || n == 0) return 0;
    if (!text_) {
        const std::size_t got = std::fread(out, 1, n, file_);
        if (got < n && std::ferror(file_)) failed_ = true;
        return got;
    }
    // The stream belongs to this object alone, so the unlocked reads are safe.
    std::size_t k = 0;
    while (k < n) {
        int c = getc_unlocked(file_);
        if (c == EOF) {
            if (std::ferror(file_)) failed_ = true;
            break;
        }
        if (c == 0x1A) {
            ended_ = true;
            break;
        }
        if (c == '\r') {
            const int next = getc_unlocked(file_);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                ungetc(next, file_);
            } else if (std::ferror(file_)) {
                failed_ = true;
            }
        }
        out[k++] = static_cast<std::uint8_t>(c);
    }
    return k;
}

OutputFile::OutputFile(const char* name) {
    if (name) file_ = std::fopen(name, "wbe");
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::write(const std::uint8_t* data, std::size_t n) {
    return file_ != nullptr && std::fwrite(data, 1, n, file_) == n;
}

bool OutputFile::close() {
    if (file_ == nullptr) return false;
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

bool file_remove(const char* name) { return name && (std::remove(name) == 0 || errno == ENOENT); }

bool same_file(const char* a, const char* b) {
    struct stat sa {}, sb {};
    if (a == nullptr || b == nullptr || ::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool file_commit(int fd) { return fsync(fd) == 0; }

}  // namespace quelvor::platform
