// Per-thread state: the ThreadBlock with its context slots, the block registry,
// the context handles and the thread's last error.
#pragma once
#include <cstdint>

#include "cipher/aes.hpp"
#include "cipher/blowfish.hpp"
#include "cipher/des.hpp"
#include "cipher/rijndael.hpp"
#include "digest/md5.hpp"
#include "digest/sha1.hpp"
#include "digest/sha256.hpp"
#include "gcm/gcm.hpp"
#include "platform/entry_steps.hpp"
#include "rng/generator.hpp"

namespace quelvor {

// One live context per family per thread. handle 0: the slot is empty.
template <class Context>
struct ContextSlot {
    Context context;
    std::uint32_t handle;
};

// The five cipher slots also keep the error of their latest Init.
template <class Context>
struct CipherSlot {
    Context context;
    std::uint32_t handle;
    std::uint32_t init_error;
};

struct ThreadBlock {
    std::uint32_t last_error;
    CipherSlot<AesContext> aes;            // AES128_, AES192_, AES256_
    CipherSlot<RijndaelContext> rijndael;  // AES_
    CipherSlot<DesContext> des;            // DES_
    CipherSlot<TdeaContext> tdea;          // TDEA_
    CipherSlot<BlfContext> blf;            // BLF_, bf_
    ContextSlot<Sha1Context> sha1;         // SHA1_
    ContextSlot<Sha256Context> sha2;       // SHA2_
    ContextSlot<Md5Context> md5;           // MD5_
    ContextSlot<GcmContext> gcm;           // GCM_ key handles
    GeneratorState generator;
};


// Last error of the calling thread. error_record keeps the first nonzero value
// since the last reset, by magnitude, and returns value unchanged.
void error_reset();
std::int32_t error_record(std::int32_t value);
std::uint32_t error_get();

// A fresh context handle: nonzero, at most 30 bits.
std::uint32_t handle_next();
// One step of the Park-Miller minimal standard generator (Schrage's method).
std::int32_t park_miller_next(std::int32_t x);
// The handle for an Init: draws until the handle is nonzero (0 is the failure
// value of Init) and differs from the slot's previous handle, so that the
// previous context's handle is dead even where the generator repeats itself.
std::uint32_t handle_next_nonzero(std::uint32_t previous = 0);
// Tests only: sets the process-wide handle generator state.
void handle_state_set_for_tests(std::uint32_t state);

// True when handle names the live context of the slot.
template <class Slot>
bool slot_owns(const Slot& slot, std::int32_t handle) {
    return handle != 0 && slot.handle == static_cast<std::uint32_t>(handle);
}

// Block registry: lets process detach free the blocks of threads still alive.
inline constexpr int kRegistrySize = 1088;
// registry_add: false when the registry is full (the block stays unregistered).
// registry_remove: true when it found and removed the block.
bool registry_add(ThreadBlock* block);
bool registry_remove(ThreadBlock* block);
void registry_release_all();
int registry_count();  // blocks registered now (for tests)

// thread_block_get, the load and unload and a thread's end are declared with
// the entry points that call them (platform/entry_steps.hpp).

}  // namespace quelvor
