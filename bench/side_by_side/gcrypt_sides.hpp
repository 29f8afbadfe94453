// libgcrypt's side of the rows, through its public interface: cipher and MAC
// handles opened once, outside the timing loop, with the key set where ours
// takes it (once for a stream or a GCM key handle, with every one-shot call).
#pragma once
#include <gcrypt.h>

#include "side_by_side/harness.hpp"

namespace qvbench {

// Streaming as Update does on an open handle: key and IV (or counter) set
// once, each op transforms n bytes in place, chaining on.
Side gcrypt_stream(int algo, int mode, bool encrypt, std::size_t n, const unsigned char* key, std::size_t key_len,
                   const unsigned char* iv);
// A whole message per op with the key and the IV (counter) set in it.
Side gcrypt_oneshot(int algo, int mode, std::size_t n, const unsigned char* key, std::size_t key_len,
                    const unsigned char* iv);
// AES-GCM: the key set once; each op sets the 12-byte IV and runs one
// message, its tag after the ciphertext. Decryption runs on what the
// encryption gave, checking the tag.
Side gcrypt_gcm(std::size_t key_len, bool encrypt, std::size_t n, const unsigned char* key, const unsigned char* iv);
// As above with the key set in every op (GCM_Encrypt).
Side gcrypt_gcm_oneshot(std::size_t key_len, std::size_t n, const unsigned char* key, const unsigned char* iv);
Side gcrypt_hash(int algo, std::size_t n);
// A MAC of n bytes with the key set in every op.
Side gcrypt_mac(int algo, const unsigned char* key, std::size_t key_len, std::size_t n);
Side gcrypt_pbkdf2(int digest, const unsigned char* password, std::size_t password_len, const unsigned char* salt,
                   std::size_t salt_len, int iterations, std::size_t key_len);

}  // namespace qvbench
