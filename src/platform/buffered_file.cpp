// Buffered input and output files. Input has the text mode that reads CR LF as
// LF and stops at a 0x1A byte, the same on every platform. Opening is the
// platform's (input_open, output_open).
#include "platform/platform.hpp"

namespace quelvor::platform {

InputFile::InputFile(const char* name, bool text) : text_(text) {
    if (name) file_ = input_open(name);
}

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

bool InputFile::refill() {
    ahead_pos_ = 0;
    ahead_len_ = std::fread(ahead_, 1, sizeof ahead_, file_);
    if (ahead_len_ == 0 && std::ferror(file_)) failed_ = true;
    return ahead_len_ > 0;
}

std::size_t InputFile::read(std::uint8_t* out, std::size_t n) {
    if (!file_ || ended_ || n == 0) return 0;
    if (!text_) {
        const std::size_t got = std::fread(out, 1, n, file_);
        if (got < n && std::ferror(file_)) failed_ = true;
        return got;
    }
    std::size_t k = 0;
    while (k < n) {
        if (ahead_pos_ == ahead_len_ && !refill()) break;
        std::uint8_t c = ahead_[ahead_pos_++];
        if (c == 0x1A) {
            ended_ = true;
            break;
        }
        // A CR followed by LF is one LF; a CR before anything else (or at the
        // end) stays. The pair may straddle two reads ahead.
        if (c == '\r' && (ahead_pos_ < ahead_len_ || refill()) && ahead_[ahead_pos_] == '\n') {
            ++ahead_pos_;
            c = '\n';
        }
        out[k++] = c;
    }
    return k;
}

OutputFile::OutputFile(const char* name) {
    if (name) file_ = output_open(name);
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::write(const std::uint8_t* data, std::size_t n) {
    return file_ != nullptr && std::fwrite(data, 1, n, file_) == n;
}

// The buffer is flushed, and the file's error state read, before the close:
// a runtime may lose the error of the flush inside fclose (Wine's does for
// binary files), and a small output meets a full disk only there.
bool OutputFile::close() {
    if (file_ == nullptr) return false;
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace quelvor::platform
