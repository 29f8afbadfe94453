/*
 * quelvor.h - the C interface of the Quelvor cryptography toolkit (libquelvor.so, quelvorlib.dll).
 *
 * Every function is synchronous and may be called from any number of threads.
 * Buffers, texts and file names belong to the caller; lengths and counts are
 * signed 32-bit, option words unsigned 32-bit, results signed 32-bit.
 * Text outputs take `max_chars`, the most characters to write not counting the
 * NUL, so the buffer must hold max_chars + 1 bytes.
 *
 * Errors are the positive codes below.  Functions that return a count report a
 * failure as the negated code; API_ErrorCode() gives the calling thread's last
 * recorded error and API_ErrorLookup() its text.
 */
#ifndef QUELVOR_H
#define QUELVOR_H

#include <stdint.h>

/* The version of this header.  QUELVOR_VERSION_NUMBER is major * 100 +
   minor * 10 + patch, the number API_Version() returns, so a program can
   compare at build time (#if QUELVOR_VERSION_NUMBER >= 440) and at run time
   the header it was built with against the library it has loaded. */
#define QUELVOR_VERSION_MAJOR  4
#define QUELVOR_VERSION_MINOR  4
#define QUELVOR_VERSION_PATCH  0
#define QUELVOR_VERSION_NUMBER 440
#define QUELVOR_VERSION_STRING "4.4.0"

/* On Windows a program that uses quelvorlib.dll calls it through
   __declspec(dllimport); one linked with the static library defines
   QUELVOR_STATIC before including this header (the CMake target
   quelvor::quelvor_static does).  The library's own build defines
   QUELVOR_BUILD: its exports are named by its module-definition file. */
#if defined(QUELVOR_BUILD)
#if defined(_WIN32)
#define QV_API
#else
#define QV_API __attribute__((visibility("default")))
#endif
#elif defined(_WIN32) && !defined(QUELVOR_STATIC)
#define QV_API __declspec(dllimport)
#else
#define QV_API
#endif

/* No function throws; C++98/03 compilers get the older spelling. */
#ifdef __cplusplus
#if __cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1900)
#define QV_NOEXCEPT noexcept
#else
#define QV_NOEXCEPT throw()
#endif
extern "C" {
#else
#define QV_NOEXCEPT
#endif

/* ---- Error codes ------------------------------------------------------- */
#define SUCCESS_NO_ERROR       0
#define OPEN_ERROR             1
#define CREATE_ERROR           2
#define READ_ERROR             3
#define WRITE_ERROR            4
#define BAD_LENGTH_ERROR       9
#define SHORT_BUF_ERROR        17
#define DECRYPT_ERROR          18
#define TOO_SHORT_ERROR        125
#define BAD_KEY_LEN_ERROR      33
#define BAD_BLK_LEN_ERROR      34
#define BAD_MODE_ERROR         35
#define NULL_ERROR             39
#define BAD_KEY_ERROR          48
#define BAD_IV_ERROR           51
#define WEAK_KEY_ERROR         52
#define INVALID_HANDLE_ERROR   64
#define MEMORY_ERROR           1024
#define BAD_PARAM_ERROR        106
#define BAD_FORMAT_ERROR       107
#define EOF_ERROR              109
#define INVALID_DATA_ERROR     116
#define SIGNATURE_ERROR        122
#define TEST_FAILED_ERROR      123
#define BAD_FLAG_ERROR         117
#define WIPE_ERROR             118
#define MISC_ERROR             9999
#define PRNG_ERR_FILE_OPEN     201
#define PRNG_ERR_FILE_CREATE   202
#define PRNG_ERR_FILE_READ     203
#define PRNG_ERR_FILE_WRITE    204
#define PRNG_ERR_FILE_LOCK     205
#define PRNG_ERR_UNINST        210
#define PRNG_ERR_TOOBIG        211
#define PRNG_ERR_FAILURE       212
#define PRNG_ERR_BADPARAM      213
#define PRNG_ERR_NOTAVAIL      214
#define PRNG_ERR_CATASTROPHIC  299
/* Codes without a text of their own (API_ErrorLookup returns 0 for them). */
#define SELFTEST_FAILED_CODE   77   /* API_PowerUpTests: a self-test failed      */
#define NOT_SUPPORTED_CODE     83   /* option not supported                      */
#define CORRUPT_DATA_CODE      84   /* ZLIB_: the compressed data is corrupt     */
#define MISSING_POINTER_CODE   94   /* CNV_ and others: a required pointer is missing */

/* ---- Error state and texts -------------------------------------------- */
/* The calling thread's last recorded error (reading does not clear it). */
QV_API int32_t API_ErrorCode(void) QV_NOEXCEPT;
/* Writes "<message> (<NAME>)" for code (or -code); with a null output or
   max_chars <= 0 returns the length needed; 0 for a code without text. */
QV_API int32_t API_ErrorLookup(char *output, int32_t max_chars, int32_t code) QV_NOEXCEPT;

/* ---- The library itself: self-tests and information -------------------- */
/* Reruns the tests the library passes before it loads: the integrity test of
   its code against the reference value stored at build time, the known-answer
   tests (SHA-1, SHA-256, SHA-384, SHA-512, SHA-224, MD5, Triple DES, AES,
   Blowfish, HMAC-SHA-1, -SHA-256, -SHA-384, -SHA-512, -SHA-224, HMAC-MD5,
   CMAC-AES, CMAC-TDEA, in that order, up to the first failure) and the
   random generator's health check.  All three always run.  0 when all pass,
   else -SELFTEST_FAILED_CODE; a failed known-answer test is also reported as
   a fatal error would be (system log, apierr.log, standard error), and the
   library stays usable.  options is ignored; the last error is untouched. */
QV_API int32_t API_PowerUpTests(uint32_t options) QV_NOEXCEPT;
/* 440, for version 4.4.0. */
QV_API int32_t API_Version(void) QV_NOEXCEPT;
/* The build's date and time, 20 characters: "Mmm dd yyyy hh:mm:ss" with the
   day padded by a space ("Jan  5 2027 09:03:04"; UTC from SOURCE_DATE_EPOCH
   when the build had it).  Writes at most max_chars characters and a NUL and
   returns how many; with a null output or max_chars <= 0 returns 20. */
QV_API int32_t API_CompileTime(char *output, int32_t max_chars) QV_NOEXCEPT;
/* By selector: 0 the full path of the library file, 0x40 the platform word
   "X64" (both written as API_CompileTime writes, or their length with no
   output); the others write nothing and return a number: 0xAB 130, 0xFACE
   the number of thread generators instantiated now, 0xFEED the calling
   thread's generator reseed counter (0 before its first random bytes),
   0xFACADE the low 32 bits of its generator state's address, 0xDEADBEEF the
   low 32 bits of the integrity test's reference value (the last four bytes
   of the SHA-256 digest of the library's code, big-endian; 0 for the static
   library).  Any other selector: -NOT_SUPPORTED_CODE. */
QV_API int32_t API_ModuleName(char *output, int32_t max_chars, uint32_t selector) QV_NOEXCEPT;

/* ---- Hex and Base64 ---------------------------------------------------- */
/* Upper-case hex of the bytes; null output or max_chars <= 0: 2 * length. */
QV_API int32_t CNV_HexStrFromBytes(char *output, int32_t max_chars, const unsigned char *input, int32_t length) QV_NOEXCEPT;
/* Decodes hex digits, skipping every other character; null output or
   size < 1: the number of bytes the text gives. */
QV_API int32_t CNV_BytesFromHexStr(unsigned char *output, int32_t output_size, const char *hex) QV_NOEXCEPT;
/* Keeps the hex digits of the first `length` characters (output may be input). */
QV_API int32_t CNV_HexFilter(char *output, const char *input, int32_t length) QV_NOEXCEPT;
QV_API int32_t CNV_B64StrFromBytes(char *output, int32_t max_chars, const unsigned char *input, int32_t length) QV_NOEXCEPT;
QV_API int32_t CNV_BytesFromB64Str(unsigned char *output, int32_t output_size, const char *b64) QV_NOEXCEPT;
QV_API int32_t CNV_B64Filter(char *output, const char *input, int32_t length) QV_NOEXCEPT;

/* ---- Block padding (PKCS #5 / #7; block length 8 or 16) ---------------- */
QV_API int32_t PAD_BytesBlock(unsigned char *output, int32_t output_size, const unsigned char *input, int32_t input_length, int32_t block_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t PAD_UnpadBytes(unsigned char *output, int32_t output_size, const unsigned char *input, int32_t input_length, int32_t block_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t PAD_HexBlock(char *output, int32_t max_chars, const char *hex, int32_t block_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t PAD_UnpadHex(char *output, int32_t max_chars, const char *hex, int32_t block_length, uint32_t options) QV_NOEXCEPT;

/* ---- CRC-32 and zlib compression --------------------------------------- */
/* CRC-32 (ISO 3309) as a signed value; 0 for a null pointer, a negative
   length or a file that cannot be opened. */
QV_API int32_t CRC_Bytes(const unsigned char *data, int32_t length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t CRC_String(const char *text, uint32_t options) QV_NOEXCEPT;
QV_API int32_t CRC_File(const char *file_name, uint32_t options) QV_NOEXCEPT;
/* zlib format at the default level; null output or size 0: the compressed length. */
QV_API int32_t ZLIB_Deflate(unsigned char *output, int32_t output_size, const unsigned char *input, int32_t input_length) QV_NOEXCEPT;
/* The caller must know the uncompressed length; -17 when output_size is too small. */
QV_API int32_t ZLIB_Inflate(unsigned char *output, int32_t output_size, const unsigned char *input, int32_t input_length) QV_NOEXCEPT;

/* ---- Secure wipe ------------------------------------------------------- */
/* Zeroes the bytes; 39 for a null pointer, 106 for a length <= 0. */
QV_API int32_t WIPE_Data(void *data, int32_t length) QV_NOEXCEPT;
/* Overwrites the file seven times, verifies, then deletes it. */
QV_API int32_t WIPE_File(const char *file_name, uint32_t options) QV_NOEXCEPT;

/* ---- Message digests: the SHA1_, SHA2_ and MD5_ families --------------- */
/* Three families with the same eleven functions: SHA1_ computes SHA-1
   (20-byte digest, hex outputs of 40 characters + NUL = 41 bytes), SHA2_
   SHA-256 (32 bytes, hex 65 bytes), MD5_ MD5 (16 bytes, hex 33 bytes).
   Hex outputs are lower case and take no size: the buffer must hold the hex
   size of the family; a null hex output writes nothing.  Every function
   returns 0 or a positive error code (Init: a handle) and leaves the thread's
   last error untouched.

   Init opens the calling thread's one streaming context of the family and
   returns its handle (never 0); a second Init kills the first handle.
   AddBytes, AddString, HexDigest and Reset accept only that handle, in that
   thread (else INVALID_HANDLE_ERROR, nothing changed); HexDigest and Reset
   close the context.  AddBytes checks the handle before the length.
   BytesHash writes the raw digest.  FileHexHash reads the file as text
   (CR LF read as LF, 0x1A ends it) when mode begins with 't' or 'T', else as
   binary: OPEN_ERROR, READ_ERROR.  Hmac writes the HMAC of the bytes in hex;
   HmacHex reads its two hex texts skipping any character that is not a hex
   digit.  Negative lengths, null strings, file names, modes and raw outputs,
   and null data or keys with a nonzero length give BAD_PARAM_ERROR. */
QV_API int32_t SHA1_Init(void) QV_NOEXCEPT;
QV_API int32_t SHA1_AddBytes(int32_t handle, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t SHA1_AddString(int32_t handle, const char *text) QV_NOEXCEPT;
QV_API int32_t SHA1_HexDigest(char *output, int32_t handle) QV_NOEXCEPT;
QV_API int32_t SHA1_Reset(int32_t handle) QV_NOEXCEPT;
QV_API int32_t SHA1_BytesHash(unsigned char *output, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t SHA1_BytesHexHash(char *output, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t SHA1_StringHexHash(char *output, const char *text) QV_NOEXCEPT;
QV_API int32_t SHA1_FileHexHash(char *output, const char *file_name, const char *mode) QV_NOEXCEPT;
QV_API int32_t SHA1_Hmac(char *output, const unsigned char *data, int32_t data_length, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t SHA1_HmacHex(char *output, const char *data_hex, const char *key_hex) QV_NOEXCEPT;

QV_API int32_t SHA2_Init(void) QV_NOEXCEPT;
QV_API int32_t SHA2_AddBytes(int32_t handle, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t SHA2_AddString(int32_t handle, const char *text) QV_NOEXCEPT;
QV_API int32_t SHA2_HexDigest(char *output, int32_t handle) QV_NOEXCEPT;
QV_API int32_t SHA2_Reset(int32_t handle) QV_NOEXCEPT;
QV_API int32_t SHA2_BytesHash(unsigned char *output, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t SHA2_BytesHexHash(char *output, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t SHA2_StringHexHash(char *output, const char *text) QV_NOEXCEPT;
QV_API int32_t SHA2_FileHexHash(char *output, const char *file_name, const char *mode) QV_NOEXCEPT;
QV_API int32_t SHA2_Hmac(char *output, const unsigned char *data, int32_t data_length, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t SHA2_HmacHex(char *output, const char *data_hex, const char *key_hex) QV_NOEXCEPT;

QV_API int32_t MD5_Init(void) QV_NOEXCEPT;
QV_API int32_t MD5_AddBytes(int32_t handle, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t MD5_AddString(int32_t handle, const char *text) QV_NOEXCEPT;
QV_API int32_t MD5_HexDigest(char *output, int32_t handle) QV_NOEXCEPT;
QV_API int32_t MD5_Reset(int32_t handle) QV_NOEXCEPT;
QV_API int32_t MD5_BytesHash(unsigned char *output, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t MD5_BytesHexHash(char *output, const unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t MD5_StringHexHash(char *output, const char *text) QV_NOEXCEPT;
QV_API int32_t MD5_FileHexHash(char *output, const char *file_name, const char *mode) QV_NOEXCEPT;
QV_API int32_t MD5_Hmac(char *output, const unsigned char *data, int32_t data_length, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t MD5_HmacHex(char *output, const char *data_hex, const char *key_hex) QV_NOEXCEPT;

/* ---- Generic digests and MACs selected by an option word -------------- */
/* The low four bits select the digest; 8 to 15 give BAD_FLAG_ERROR. */
#define OPT_HASH_SHA1    0
#define OPT_HASH_MD5     1
#define OPT_HASH_MD2     2   /* digests only: no HMAC, no PBKDF2 */
#define OPT_HASH_SHA256  3
#define OPT_HASH_SHA384  4
#define OPT_HASH_SHA512  5
#define OPT_HASH_SHA224  6
#define OPT_HASH_RMD160  7
#define OPT_FILE_TEXT    0x10000  /* HASH_File, HASH_HexFromFile: read as text */
#define OPT_MAC_CMAC     0x100    /* MAC_: CMAC, selected by options AND 0xFFF */
#define OPT_CMAC_TDEA    0x100    /* three-key Triple DES, 24-byte key, 8-byte tag */
#define OPT_CMAC_AES128  0x101    /* AES, 16-byte key, 16-byte tag */
#define OPT_CMAC_AES192  0x102
#define OPT_CMAC_AES256  0x103

/* Results are a length or a negated error code; each call resets the thread's
   last error and records a failure, except the BAD_PARAM_ERROR of its own
   argument checks.  Raw outputs: with an output and output_length >= 1,
   min(output_length, full length) bytes are written and counted; otherwise
   nothing is written and the full length is returned (a null output asks
   for the size).  Hex outputs: lower case, whole bytes, at most max_chars
   characters + NUL; with a null output or max_chars < 1, twice the full
   length.  Null data is the empty message only with length 0; a null key
   is never accepted.  Hex inputs of HASH_HexFromHex and MAC_HexFromHex must
   be an even number of hex digits and nothing else: an odd-length message
   gives INVALID_DATA_ERROR, any other fault BAD_FORMAT_ERROR, and a key text
   shorter than 2 characters BAD_KEY_LEN_ERROR.  The file functions give
   OPEN_ERROR and READ_ERROR. */
QV_API int32_t HASH_Bytes(unsigned char *output, int32_t output_length, const void *data, int32_t data_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t HASH_File(unsigned char *output, int32_t output_length, const char *file_name, uint32_t options) QV_NOEXCEPT;
QV_API int32_t HASH_HexFromBytes(char *output, int32_t max_chars, const void *data, int32_t data_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t HASH_HexFromFile(char *output, int32_t max_chars, const char *file_name, uint32_t options) QV_NOEXCEPT;
QV_API int32_t HASH_HexFromHex(char *output, int32_t max_chars, const char *data_hex, uint32_t options) QV_NOEXCEPT;
/* HMAC with the selected digest (not MD2), or CMAC with OPT_MAC_CMAC: then
   options AND 0xFFF must be one of OPT_CMAC_* (else -83) and the key exactly
   its length (else BAD_KEY_LEN_ERROR); Triple DES keys are not checked for
   parity or weakness. */
QV_API int32_t MAC_Bytes(unsigned char *output, int32_t output_length, const void *message, int32_t message_length, const void *key, int32_t key_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t MAC_HexFromBytes(char *output, int32_t max_chars, const void *message, int32_t message_length, const void *key, int32_t key_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t MAC_HexFromHex(char *output, int32_t max_chars, const char *message_hex, const char *key_hex, uint32_t options) QV_NOEXCEPT;

/* ---- Password-based key derivation (PBKDF2) ---------------------------- */
/* The PRF is HMAC with options AND 15: OPT_HASH_SHA1, _SHA224, _SHA256,
   _SHA384 or _SHA512 (others: BAD_PARAM_ERROR).  Both return 0 or a positive
   error code and leave the last error untouched.  NULL_ERROR for a null
   output, password or salt.  PBE_Kdf2 treats a count of 0 as 1 and refuses
   a key length of 0 and negative values (BAD_PARAM_ERROR).  PBE_Kdf2Hex
   takes the password as a string and the salt as an even number of hex
   digits (else BAD_FORMAT_ERROR), needs max_chars, key_length and count of
   at least 1 (BAD_PARAM_ERROR) and max_chars >= 2 * key_length
   (SHORT_BUF_ERROR), and writes the key in UPPER-case hex. */
QV_API int32_t PBE_Kdf2(unsigned char *output, int32_t key_length, const unsigned char *password, int32_t password_length, const unsigned char *salt, int32_t salt_length, int32_t count, uint32_t options) QV_NOEXCEPT;
QV_API int32_t PBE_Kdf2Hex(char *output, int32_t max_chars, int32_t key_length, const char *password, const char *salt_hex, int32_t count, uint32_t options) QV_NOEXCEPT;

/* ---- AES: the AES128_, AES192_ and AES256_ families --------------------- */
/* Three families with the same thirteen functions over 16-, 24- and 32-byte
   keys (AES128_ shown; the IV is always 16 bytes).  Every function returns 0
   or a positive error code (Init, InitHex: a handle or 0) and leaves the
   thread's last error untouched.  Nothing is written before every check has
   passed.

   mode is read by its first three letters in either case: "ECB", "CBC",
   "CFB" (full 16-byte feedback), "OFB", "CTR" (the whole 16-byte block is a
   big-endian counter); else BAD_MODE_ERROR.  Every mode but ECB needs an IV
   (BAD_IV_ERROR).  ECB and CBC take a multiple of 16 bytes (BAD_LENGTH_ERROR);
   CFB, OFB and CTR any length, a last partial block using one whole block of
   keystream.  Bytes and Hex are ECB.  The byte, text and streaming functions
   neither add nor remove padding (see PAD_); the output may be the input.

   Bytes/BytesMode: null pointers NULL_ERROR, a negative length
   BAD_PARAM_ERROR; key and IV are raw bytes.  Hex/HexMode: the output must
   hold the input's length + 1; missing or empty texts BAD_PARAM_ERROR, then
   mode, IV (exactly 32 hex digits), TOO_SHORT_ERROR under 2 digits,
   BAD_FORMAT_ERROR for text that is not an even number of hex digits,
   BAD_KEY_ERROR for a key text that decodes to nothing, BAD_KEY_LEN_ERROR for
   the wrong key length.  Output is upper-case hex.  B64Mode: the same with
   Base64 texts; the output must hold the input's length + 1, and a result
   longer than the input (an input without its "=" padding) is
   SHORT_BUF_ERROR.

   File/FileHex encrypt or decrypt a whole file, padding in ECB and CBC as
   PAD_ does (decryption: TOO_SHORT_ERROR, BAD_LENGTH_ERROR, DECRYPT_ERROR for
   bad padding); CFB, OFB and CTR keep the length.  They delete an existing
   output file first, and the output again after any error (OPEN_ERROR,
   CREATE_ERROR, READ_ERROR, WRITE_ERROR ...).  An output name that denotes
   the input file (also through a link) is refused with BAD_PARAM_ERROR
   before anything is deleted.

   Init/InitHex open the calling thread's one AES context (shared by the
   three families: an Init of any of them ends the context of another) and
   return its handle, or 0 with the code in InitError.  Update transforms in
   place and chains across calls; UpdateHex replaces the hex text by the hex
   of the result.  Final wipes the context.  A handle of another thread, a
   closed one or 0 gives INVALID_HANDLE_ERROR. */
QV_API int32_t AES128_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES128_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_Hex(char *output, const char *input, const char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES128_HexMode(char *output, const char *input, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_B64Mode(char *output, const char *input, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_File(const char *output_file, const char *input_file, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_FileHex(const char *output_file, const char *input_file, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_Init(const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_InitHex(const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES128_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t AES128_UpdateHex(int32_t handle, char *data) QV_NOEXCEPT;
QV_API int32_t AES128_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t AES128_InitError(void) QV_NOEXCEPT;

QV_API int32_t AES192_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES192_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_Hex(char *output, const char *input, const char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES192_HexMode(char *output, const char *input, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_B64Mode(char *output, const char *input, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_File(const char *output_file, const char *input_file, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_FileHex(const char *output_file, const char *input_file, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_Init(const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_InitHex(const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES192_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t AES192_UpdateHex(int32_t handle, char *data) QV_NOEXCEPT;
QV_API int32_t AES192_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t AES192_InitError(void) QV_NOEXCEPT;

QV_API int32_t AES256_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES256_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_Hex(char *output, const char *input, const char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES256_HexMode(char *output, const char *input, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_B64Mode(char *output, const char *input, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_File(const char *output_file, const char *input_file, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_FileHex(const char *output_file, const char *input_file, const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_Init(const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_InitHex(const char *key, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES256_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t AES256_UpdateHex(int32_t handle, char *data) QV_NOEXCEPT;
QV_API int32_t AES256_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t AES256_InitError(void) QV_NOEXCEPT;

/* ---- Variable-block AES: the AES_ family -------------------------------- */
/* Rijndael with key_bits and block_bits of 128, 192 or 256 each, chosen per
   call (block_bits 128 is AES); ECB and CBC only.  Results as for AES128_;
   the AES_ context is its own, apart from the AES128_/AES192_/AES256_ one.
   key_bits other than 128/192/256: BAD_KEY_LEN_ERROR; block_bits:
   BAD_BLK_LEN_ERROR.  Byte keys are key_bits/8 bytes, IVs block_bits/8.
   CFB, OFB and CTR give BAD_MODE_ERROR (after BAD_IV_ERROR without an IV).

   The byte, hex and streaming functions do not check the length: the whole
   blocks are transformed, a trailing partial block is left as it was (Bytes
   and BytesMode do not write those output bytes; the hex functions write
   them back unchanged).  Hex/HexMode: missing or empty texts
   BAD_PARAM_ERROR, then mode, IV (exactly block_bits/8 bytes, BAD_IV_ERROR),
   key text (exactly key_bits/8 bytes, else BAD_KEY_LEN_ERROR), input under
   32 hex digits TOO_SHORT_ERROR, undecodable input BAD_FORMAT_ERROR.

   File/FileHex have their own format: the file is processed in units of the
   key length U = key_bits/8, the last unit padded with 1 to U bytes of value
   (U - n); decryption removes as many bytes as the last one says (0 removes
   nothing; above U: DECRYPT_ERROR, after writing the unit), refuses input
   shorter than a unit (TOO_SHORT_ERROR) or not a whole number of units
   (BAD_LENGTH_ERROR).  The mode is its first character only: 'C'/'c' is CBC
   (so "CTR" runs CBC), 'E'/'e' ECB.  A key length that is not a multiple of
   the block length gives BAD_BLK_LEN_ERROR.  Missing pointers NULL_ERROR;
   an output naming the input BAD_PARAM_ERROR.  The output file is neither
   deleted beforehand nor after an error; a failed close is WRITE_ERROR.
   FileHex: the key text decodes to 16-32 bytes (none: BAD_KEY_ERROR, else
   BAD_KEY_LEN_ERROR) of which the first key_bits/8 are used; the IV text
   (unless the mode starts with 'E'/'e') to at least block_bits/8 bytes.

   Ecb/EcbHex apply ECB with the key of the open context in the direction
   given, whatever its mode and direction, and leave its CBC chain alone.
   UpdateHex and EcbHex: a null text NULL_ERROR, then the handle, then an
   undecodable text BAD_FORMAT_ERROR. */
QV_API int32_t AES_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES_Hex(char *output, const char *input, const char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES_HexMode(char *output, const char *input, const char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES_File(const char *output_file, const char *input_file, const unsigned char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES_FileHex(const char *output_file, const char *input_file, const char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES_Init(const unsigned char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t AES_InitHex(const char *key, int32_t key_bits, int32_t block_bits, uint32_t encrypt, const char *mode, const char *iv) QV_NOEXCEPT;
QV_API int32_t AES_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t AES_UpdateHex(int32_t handle, char *data) QV_NOEXCEPT;
QV_API int32_t AES_Ecb(int32_t handle, unsigned char *data, int32_t length, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES_EcbHex(int32_t handle, char *data, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t AES_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t AES_InitError(void) QV_NOEXCEPT;

/* ---- DES, Triple DES and Blowfish: the DES_, TDEA_ and BLF_ families ----- */
/* Each family has the same set of functions; all return 0 or a positive
   error code (Init and InitHex: a handle, or 0 with the code kept for
   InitError) and leave the thread's last error untouched.  Blocks and IVs
   are 8 bytes.  Keys: DES_ 8 bytes, TDEA_ 24 bytes (K1 K2 K3, encrypted
   E(K1) D(K2) E(K3); pass K1 again as K3 for two keys), BLF_ 1 to 56 bytes
   with the length passed (text keys: the decoded length).  Every DES key is
   accepted, weak ones included: check them with DES_CheckKey.

   mode is "ECB", "CBC", "CFB" (64-bit feedback), "OFB" or "CTR" (the whole
   block a big-endian counter), read from its first three letters in either
   case.  ECB and CBC need whole blocks (BAD_LENGTH_ERROR, output untouched)
   and nothing but the File functions pads: they add 1 to 8 bytes of value n
   (PKCS #5) when encrypting and check and remove them when decrypting
   (DECRYPT_ERROR, TOO_SHORT_ERROR, BAD_LENGTH_ERROR).  CFB, OFB and CTR take
   any length.  Hex outputs are upper case and as long as the input text;
   B64Mode writes as many characters as its input has.  The output may be the
   input buffer.  An output file that is the input file is BAD_PARAM_ERROR;
   a failed File call leaves no output file.

   Bytes and Hex are BytesMode and HexMode in ECB.  Init opens the thread's
   one context of the family (a second Init kills the first handle); Update
   and UpdateHex transform in place and carry the chain on; Final wipes it.
   Missing pointers in Bytes, BytesMode and Update are NULL_ERROR (File: a
   missing key; Init: BAD_KEY_ERROR for a missing key, BAD_MODE_ERROR for a
   missing mode), missing or empty texts
   BAD_PARAM_ERROR (B64Mode: NULL_ERROR); a text key that decodes to nothing
   BAD_KEY_ERROR, to a wrong length BAD_KEY_LEN_ERROR; an IV that is not 8
   bytes BAD_IV_ERROR; an unknown mode BAD_MODE_ERROR; a foreign, dead or 0
   handle INVALID_HANDLE_ERROR.  TDEA_Bytes and TDEA_BytesMode check the mode
   first.  BLF_: a negative key length is BAD_PARAM_ERROR, 0 BAD_KEY_ERROR,
   more than 56 BAD_KEY_LEN_ERROR.  BLF_Ecb and BLF_EcbHex apply ECB in the
   direction given with the key of the open context, whatever its mode, and
   leave its chain as it was.  BLF_EcbHex: a null or empty text
   BAD_PARAM_ERROR, an undecodable one BAD_FORMAT_ERROR, then the checks of
   BLF_Ecb (the handle's among them). */
QV_API int32_t DES_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t DES_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t DES_Hex(char *output, const char *input_hex, const char *key_hex, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t DES_HexMode(char *output, const char *input_hex, const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t DES_B64Mode(char *output, const char *input_b64, const char *key_b64, uint32_t encrypt, const char *mode, const char *iv_b64) QV_NOEXCEPT;
QV_API int32_t DES_File(const char *output_file, const char *input_file, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t DES_FileHex(const char *output_file, const char *input_file, const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t DES_Init(const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t DES_InitHex(const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t DES_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t DES_UpdateHex(int32_t handle, char *data_hex) QV_NOEXCEPT;
QV_API int32_t DES_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t DES_InitError(void) QV_NOEXCEPT;

QV_API int32_t TDEA_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t TDEA_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t TDEA_Hex(char *output, const char *input_hex, const char *key_hex, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t TDEA_HexMode(char *output, const char *input_hex, const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t TDEA_B64Mode(char *output, const char *input_b64, const char *key_b64, uint32_t encrypt, const char *mode, const char *iv_b64) QV_NOEXCEPT;
QV_API int32_t TDEA_File(const char *output_file, const char *input_file, const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t TDEA_FileHex(const char *output_file, const char *input_file, const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t TDEA_Init(const unsigned char *key, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t TDEA_InitHex(const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t TDEA_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t TDEA_UpdateHex(int32_t handle, char *data_hex) QV_NOEXCEPT;
QV_API int32_t TDEA_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t TDEA_InitError(void) QV_NOEXCEPT;

QV_API int32_t BLF_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_length, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t BLF_BytesMode(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_length, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t BLF_Hex(char *output, const char *input_hex, const char *key_hex, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t BLF_HexMode(char *output, const char *input_hex, const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t BLF_B64Mode(char *output, const char *input_b64, const char *key_b64, uint32_t encrypt, const char *mode, const char *iv_b64) QV_NOEXCEPT;
QV_API int32_t BLF_File(const char *output_file, const char *input_file, const unsigned char *key, int32_t key_length, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t BLF_FileHex(const char *output_file, const char *input_file, const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t BLF_Init(const unsigned char *key, int32_t key_length, uint32_t encrypt, const char *mode, const unsigned char *iv) QV_NOEXCEPT;
QV_API int32_t BLF_InitHex(const char *key_hex, uint32_t encrypt, const char *mode, const char *iv_hex) QV_NOEXCEPT;
QV_API int32_t BLF_Update(int32_t handle, unsigned char *data, int32_t length) QV_NOEXCEPT;
QV_API int32_t BLF_UpdateHex(int32_t handle, char *data_hex) QV_NOEXCEPT;
QV_API int32_t BLF_Ecb(int32_t handle, unsigned char *data, int32_t length, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t BLF_EcbHex(int32_t handle, char *data_hex, uint32_t encrypt) QV_NOEXCEPT;
QV_API int32_t BLF_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t BLF_InitError(void) QV_NOEXCEPT;

/* The older Blowfish functions, each one BLF_ call in ECB without an IV:
   bf_Init = BLF_Init(key, key_length, encrypt, "ECB") on the same slot;
   bf_BlockEnc/bf_BlockDec = BLF_Ecb on one 8-byte block in place;
   bf_Final = BLF_Final; bf_StringEnc/Dec = BLF_BytesMode; bf_FileEnc/Dec =
   BLF_File (padded). */
QV_API int32_t bf_Init(const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t bf_BlockEnc(int32_t handle, unsigned char *block) QV_NOEXCEPT;
QV_API int32_t bf_BlockDec(int32_t handle, unsigned char *block) QV_NOEXCEPT;
QV_API int32_t bf_Final(int32_t handle) QV_NOEXCEPT;
QV_API int32_t bf_StringEnc(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t bf_StringDec(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t bf_FileEnc(const char *output_file, const char *input_file, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t bf_FileDec(const char *output_file, const char *input_file, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;

/* ---- DES key checks ---------------------------------------------------- */
/* key_length 8, 16 or 24 is one, two or three DES keys (else
   BAD_KEY_LEN_ERROR; a null key NULL_ERROR).  Each 8-byte part, with odd
   parity forced, is compared with the 4 weak and 12 semi-weak DES keys:
   WEAK_KEY_ERROR for the first that matches, else 0.  Equal parts are not
   reported.  The Hex form takes at most 48 hex digits (more, or a text that
   does not decode: BAD_KEY_LEN_ERROR). */
QV_API int32_t DES_CheckKey(const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t DES_CheckKeyHex(const char *key_hex) QV_NOEXCEPT;

/* ---- Key wrap: CIPHER_KeyWrap and CIPHER_KeyUnwrap -------------------- */
/* Wrap key data under a key-encryption key (KEK), selected by options AND
   0xF0 (other bits are ignored): */
#define CIPHER_OPT_TDEA    0x10   /* Triple DES (RFC 3217): 24-byte KEK, 24 bytes of key data -> 40 */
#define CIPHER_OPT_AES128  0x20   /* AES (RFC 3394): 16-byte KEK, 8n bytes (n >= 2) -> 8n + 8 */
#define CIPHER_OPT_AES192  0x30   /* 24-byte KEK */
#define CIPHER_OPT_AES256  0x40   /* 32-byte KEK */
/* Both return the bytes written or a negated error code, reset the thread's
   last error and record a failure.  With a null output or output_length <= 0
   they return the bytes needed, once the lengths are right.  In order: a null
   data or KEK NULL_ERROR; another option -83; a KEK of the wrong length
   BAD_KEY_LEN_ERROR; key data (AES: fewer than 16 bytes or not a multiple of
   8; Triple DES: not 24) or wrapped data (AES: fewer than 24 or not a
   multiple of 8; Triple DES: not 40) of a wrong length BAD_LENGTH_ERROR;
   output_length too small SHORT_BUF_ERROR.  Triple DES wrapping draws a
   fresh IV from the thread's generator, so two wraps of one key differ; the
   key bytes are wrapped as they are (parity untouched).  Unwrapping checks
   integrity (AES: the initial value A6A6A6A6A6A6A6A6; Triple DES: the SHA-1
   checksum) in constant time: a failure gives DECRYPT_ERROR and zeroes all
   output_length bytes of the output. */
QV_API int32_t CIPHER_KeyWrap(unsigned char *output, int32_t output_length, const unsigned char *data, int32_t data_length, const unsigned char *kek, int32_t kek_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t CIPHER_KeyUnwrap(unsigned char *output, int32_t output_length, const unsigned char *data, int32_t data_length, const unsigned char *kek, int32_t kek_length, uint32_t options) QV_NOEXCEPT;

/* ---- AES-GCM: authenticated encryption, the GCM_ family ---------------- */
/* AES in Galois/Counter Mode with 16-, 24- or 32-byte keys.  One call is one
   whole message with its own IV: any length of 1 byte or more, 12 bytes the
   usual one.  Never use an IV twice under one key.  The tag authenticates the
   AAD and the ciphertext; its first min(tag_length, 16) bytes are written or
   checked, and tag_length must be at least 4.  Tags shorter than 16 bytes
   weaken authentication.  options are ignored.

   The four message functions return 0 or a negated error code, except +64
   (INVALID_HANDLE_ERROR) for a handle that is not the calling thread's
   current key; each resets the thread's last error and records any nonzero
   result.  Nothing is written to the output or the tag when a call fails.
   The output may be the input.  An output buffer counts only with a positive
   length; code -94 means a buffer is missing.

   GCM_Encrypt, in order: a null key or key_length 0 BAD_KEY_ERROR; a null IV
   or iv_length < 1 BAD_IV_ERROR; -94 for no output and no tag, for
   output_length 0 with tag_length 0, for a null input or AAD with a
   nonzero length, and for input without an output buffer (or with
   output_length 0); BAD_PARAM_ERROR for a negative input or AAD length;
   SHORT_BUF_ERROR for a tag buffer with tag_length < 4; BAD_KEY_LEN_ERROR;
   -94 for input with a negative output_length; SHORT_BUF_ERROR for an
   output shorter than the input.  An empty input with a tag authenticates
   the AAD alone.

   GCM_Decrypt, in order: the key and IV checks above; SHORT_BUF_ERROR for
   output_length < input_length; -94 for a null input, AAD, tag or output with
   a nonzero length; BAD_PARAM_ERROR for a negative input or AAD length;
   SHORT_BUF_ERROR for tag_length < 4; BAD_KEY_LEN_ERROR; DECRYPT_ERROR for a
   tag that does not match.  The tag is checked, in constant time, before any
   plaintext is written, so a forged message leaves the output untouched.

   GCM_InitKey prepares the key for the calling thread (replacing its previous
   one, whose handle dies) and returns a handle, or 0 with BAD_KEY_ERROR or
   BAD_KEY_LEN_ERROR in API_ErrorCode.  GCM_NextEncrypt: the handle, then the
   checks of GCM_Encrypt without the key, a negative output_length counting
   as 0.  GCM_NextDecrypt: the handle, the
   IV, -94 for a null output or output_length 0 (also for an empty message)
   and for a null input, AAD or tag with a nonzero length, BAD_PARAM_ERROR for
   negative lengths, SHORT_BUF_ERROR for output_length < input_length and for
   tag_length < 4, DECRYPT_ERROR.  GCM_FinishKey wipes the key: 0, or 64 for
   an invalid handle (not recorded). */
QV_API int32_t GCM_Encrypt(unsigned char *output, int32_t output_length, unsigned char *tag, int32_t tag_length, const unsigned char *input, int32_t input_length, const unsigned char *key, int32_t key_length, const unsigned char *iv, int32_t iv_length, const unsigned char *aad, int32_t aad_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t GCM_Decrypt(unsigned char *output, int32_t output_length, const unsigned char *input, int32_t input_length, const unsigned char *key, int32_t key_length, const unsigned char *iv, int32_t iv_length, const unsigned char *aad, int32_t aad_length, const unsigned char *tag, int32_t tag_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t GCM_InitKey(const unsigned char *key, int32_t key_length, uint32_t options) QV_NOEXCEPT;
QV_API int32_t GCM_NextEncrypt(int32_t handle, unsigned char *output, int32_t output_length, unsigned char *tag, int32_t tag_length, const unsigned char *input, int32_t input_length, const unsigned char *iv, int32_t iv_length, const unsigned char *aad, int32_t aad_length) QV_NOEXCEPT;
QV_API int32_t GCM_NextDecrypt(int32_t handle, unsigned char *output, int32_t output_length, const unsigned char *input, int32_t input_length, const unsigned char *iv, int32_t iv_length, const unsigned char *aad, int32_t aad_length, const unsigned char *tag, int32_t tag_length) QV_NOEXCEPT;
QV_API int32_t GCM_FinishKey(int32_t handle) QV_NOEXCEPT;

/* ---- PC1 stream cipher (byte for byte RC4) ----------------------------- */
/* Xors the data with the keystream of the key; encryption and decryption are
   the same call, and every call starts the keystream afresh.  Keys are 1 or
   more bytes (only the first 256 count).  0 or a positive error code; the
   last error is untouched.  PC1_Bytes: negative lengths or a key length of 0
   BAD_PARAM_ERROR, then null pointers NULL_ERROR; output may be input.
   PC1_Hex: null output or max_chars < 0 NULL_ERROR; missing or empty texts
   BAD_PARAM_ERROR;
   texts that are not an even number of hex digits BAD_FORMAT_ERROR; writes
   upper-case hex, the first max_chars / 2 bytes when the result is longer.
   PC1_File: a key length <= 0 or a null file name BAD_PARAM_ERROR, and so is
   an output that is the input file (through links too); a null key
   NULL_ERROR; OPEN_ERROR, CREATE_ERROR, READ_ERROR, WRITE_ERROR.  The output
   has the input's length; no file is deleted on an error. */
QV_API int32_t PC1_Bytes(unsigned char *output, const unsigned char *input, int32_t length, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;
QV_API int32_t PC1_Hex(char *output, int32_t max_chars, const char *input_hex, const char *key_hex) QV_NOEXCEPT;
QV_API int32_t PC1_File(const char *output_file, const char *input_file, const unsigned char *key, int32_t key_length) QV_NOEXCEPT;

/* ---- Random numbers: the RNG_ and RAN_ families ------------------------ */
/* Every thread has its own generator (HMAC_DRBG with HMAC-SHA-1), seeded from
   entropy pools that the library keeps stirring from the system's clocks and
   counters and from the operating system's own generator.  None of these
   functions touches the thread's last error.

   Byte and hex functions return 0 or a positive error code: BAD_PARAM_ERROR
   for a null output or a negative length, PRNG_ERR_TOOBIG for more than
   65536 bytes in one call; hex functions give NULL_ERROR for a null output or
   max_chars <= 0 and BAD_PARAM_ERROR for a count < 1, and write upper-case
   hex of at most max_chars digits (whole bytes) + NUL.  The ...Hex functions
   without max_chars need a buffer of 2 * count + 1 bytes.  A seed or
   additional input (any length; null for none) is mixed into the request.
   A generator that fails its continuous test ends the process with a fatal
   report "RNG failed continuous testing" and exit status 1. */
#define RNG_OPT_DES_KEY        2         /* KeyGenerate/KeyGenHex: DES key (odd parity, no weak key) */
#define RNG_OPT_STRENGTH_128   1         /* prompts: 128 bits instead of 112 */
#define RNG_OPT_CONSOLE_PROMPT 0x100000  /* prompts: the text prompt on standard input/output */
QV_API int32_t RNG_KeyBytes(unsigned char *output, int32_t n, const void *seed, int32_t seed_length) QV_NOEXCEPT;
QV_API int32_t RNG_KeyHex(char *output, int32_t max_chars, int32_t count, const void *seed, int32_t seed_length) QV_NOEXCEPT;
QV_API int32_t RNG_KeyGenerate(unsigned char *output, int32_t n, const char *seed, void *reserved, int32_t options) QV_NOEXCEPT;
QV_API int32_t RNG_KeyGenHex(char *output, int32_t count, const char *seed, void *reserved, int32_t options) QV_NOEXCEPT;
/* The prompts ask the user to type (and, where there is a window, to move
   the mouse) until 112 or 128 bits are estimated, and mix a digest of the
   timing into the request.  Default: a window (on Linux the controlling
   terminal in raw mode; standard input/output when there is none).  With
   RNG_OPT_CONSOLE_PROMPT: each distinct key read from standard input counts
   0.75 bit; the end of input ends the prompt. */
QV_API int32_t RNG_BytesWithPrompt(unsigned char *output, int32_t n, const char *prompt, int32_t options) QV_NOEXCEPT;
QV_API int32_t RNG_HexWithPrompt(char *output, int32_t max_chars, int32_t count, const char *prompt, int32_t options) QV_NOEXCEPT;
QV_API int32_t RNG_Nonce(unsigned char *output, int32_t n, void *reserved) QV_NOEXCEPT;
QV_API int32_t RNG_NonceData(unsigned char *output, int32_t n) QV_NOEXCEPT;
QV_API int32_t RNG_NonceHex(char *output, int32_t count, void *reserved) QV_NOEXCEPT;
QV_API int32_t RNG_NonceDataHex(char *output, int32_t max_chars, int32_t count) QV_NOEXCEPT;
/* A uniform number in [lower, upper]; lower when upper <= lower. */
QV_API int32_t RNG_Number(int32_t lower, int32_t upper) QV_NOEXCEPT;
QV_API int32_t RNG_Long(int32_t lower, int32_t upper, void *reserved) QV_NOEXCEPT;
/* Seed files: 64 bytes of generator output, readable by the owner only,
   read and rewritten in place under an exclusive lock (other processes and
   threads wait up to 10 s) and on the disk before the lock goes.  Only a
   regular file is a seed file: a link, directory, FIFO or device is refused
   (-PRNG_ERR_FILE_OPEN, or _CREATE for MakeSeedFile).  Initialize and UpdateSeedFile reseed the
   thread's generator from the file and leave fresh output in it;
   MakeSeedFile creates it with a prompt (options as for the prompts).
   Results: 0 or a negated code: -94 for a missing name (Initialize: only
   when options is 0, else -PRNG_ERR_BADPARAM for a null name),
   -PRNG_ERR_FILE_OPEN, _CREATE, _READ (fewer than 64 bytes), _WRITE, _LOCK. */
QV_API int32_t RNG_Initialize(const char *seed_file, int32_t options) QV_NOEXCEPT;
QV_API int32_t RNG_MakeSeedFile(const char *seed_file, const char *prompt, int32_t options) QV_NOEXCEPT;
QV_API int32_t RNG_UpdateSeedFile(const char *seed_file, int32_t options) QV_NOEXCEPT;
/* Health check, then the FIPS 140-2 monobit, poker, runs and long-runs tests
   on 20000 bits of the thread's generator; with a file name, a report with
   the sample in hex.  0 passed, 1 failed, or -PRNG_ERR_CATASTROPHIC,
   -PRNG_ERR_FILE_CREATE, -PRNG_ERR_FILE_WRITE (the report could not be
   written whole; what was written is removed). */
QV_API int32_t RNG_Test(const char *report_file) QV_NOEXCEPT;

/* The older family over the same generator; prompt nonzero: the default
   prompt.  DES keys have odd parity and are neither weak nor semi-weak; the
   hex forms need 17 (DES) and 49 (TDEA) bytes, KeyGenHex and NonceHex
   2 * count + 1.  RAN_Seed draws and discards 24 bytes. */
QV_API int32_t RAN_KeyGenerate(unsigned char *output, int32_t n, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_KeyGenHex(char *output, int32_t count, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_DESKeyGenerate(unsigned char *output, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_TDEAKeyGenerate(unsigned char *output, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_DESKeyGenHex(char *output, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_TDEAKeyGenHex(char *output, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_Nonce(unsigned char *output, int32_t n) QV_NOEXCEPT;
QV_API int32_t RAN_NonceHex(char *output, int32_t count) QV_NOEXCEPT;
QV_API int32_t RAN_Long(int32_t lower, int32_t upper) QV_NOEXCEPT;
QV_API int32_t RAN_Seed(void *reserved, int32_t unused, int32_t prompt) QV_NOEXCEPT;
QV_API int32_t RAN_Test(const char *report_file) QV_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QUELVOR_H */
