// Memory routines: allocation that never returns null, and wiping of secrets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quelvor {

// Largest single allocation the library makes (1 GiB - 1).
inline constexpr std::uint64_t kMaxAlloc = 0x3FFFFFFF;

// Returns n bytes (1 byte for n == 0). A request above kMaxAlloc or an exhausted
// heap is reported through report_fatal and ends the process with status 1.
void* safe_alloc(std::uint64_t n);
void safe_free(void* p);

// Overwrites n bytes at p with zeros in a way the compiler cannot drop; returns p.
void* wipe_bytes(void* p, std::size_t n);

template <class T>
void wipe_object(T& object) {
    static_assert(std::is_trivially_copyable_v<T>);
    wipe_bytes(&object, sizeof object);
}

// Compares n bytes in time that depends only on n; true when equal. The
// answer is public (it is what the caller acts on): see ct_public.
bool ct_equal(const void* a, const void* b, std::size_t n);

// Declares n bytes at p public: the end of a computation on secrets whose
// result the caller may branch on (a comparison's answer, a padding length).
// The constant-time check runs the library under valgrind's memcheck with
// the secrets marked undefined, so that every branch and every memory address
// that depends on them is reported; this marks the result defined again. It
// does nothing in a build without valgrind's header, and costs a few
// instructions that do nothing outside valgrind.
void ct_public(const void* p, std::size_t n);

// A heap buffer from safe_alloc that is wiped and released when it goes out of scope.
class SecureBuffer {
public:
    explicit SecureBuffer(std::size_t n) : size_(n), data_(static_cast<std::uint8_t*>(safe_alloc(n))) {}
    ~SecureBuffer() {
        wipe_bytes(data_, size_);
        safe_free(data_);
    }
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::uint8_t* data_;
};

// Wipes a stack object (a key, a context, a digest) when the scope ends.
template <class T>
class WipeOnExit {
public:
    explicit WipeOnExit(T& object) : object_(object) {}
    ~WipeOnExit() { wipe_bytes(&object_, sizeof object_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    T& object_;
};

}  // namespace quelvor
