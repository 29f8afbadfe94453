/*
 * quelvor.h - the C interface of the Quelvor cryptography toolkit (libquelvor.so).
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

#if defined(QUELVOR_BUILD)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif

#ifdef __cplusplus
#define QV_NOEXCEPT noexcept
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

/* @@DIGESTS@@ */

#ifdef __cplusplus
}
#endif

#endif /* QUELVOR_H */
