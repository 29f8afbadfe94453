// The one table of error codes with their names and messages. Searched from
// the first row; the rows are not sorted by code.
#include <array>

#include "err/errors.hpp"

namespace quelvor {

namespace {

// Codes must be unique, because the search stops at the first match, and not negative, because
// error_entry looks up magnitudes. The array size is written out: a row added without raising 38
// does not compile. Each row needs both a name and a message, as API_ErrorLookup takes the length
// of each without a null check.
constexpr std::array<ErrorEntry, 38> kErrorTable{{
    {0, "SUCCESS_NO_ERROR", "OK, success, no error"},
    {1, "OPEN_ERROR", "Cannot open input file"},
    {2, "CREATE_ERROR", "Cannot create output file"},
    {3, "READ_ERROR", "File read error"},
    {4, "WRITE_ERROR", "File write error"},
    {9, "BAD_LENGTH_ERROR", "Input not multiple of block size"},
    {17, "SHORT_BUF_ERROR", "Not enough room in output buffer"},
    {18, "DECRYPT_ERROR", "Decryption error"},
    {125, "TOO_SHORT_ERROR", "Input data too short"},
    {33, "BAD_KEY_LEN_ERROR", "Invalid key length"},
    {34, "BAD_BLK_LEN_ERROR", "Invalid block length"},
    {35, "BAD_MODE_ERROR", "Invalid mode"},
    {39, "NULL_ERROR", "Unexpected NULL value"},
    {48, "BAD_KEY_ERROR", "Invalid key"},
    {51, "BAD_IV_ERROR", "Invalid initialization vector"},
    {52, "WEAK_KEY_ERROR", "Weak key"},
    {64, "INVALID_HANDLE_ERROR", "Invalid context handle"},
    {1024, "MEMORY_ERROR", "Not enough memory"},
    {106, "BAD_PARAM_ERROR", "Parameter is wrong or missing"},
    {107, "BAD_FORMAT_ERROR", "Data is in wrong format"},
    {109, "EOF_ERROR", "Unexpected end of file found"},
    {116, "INVALID_DATA_ERROR", "The data is invalid"},
    {122, "SIGNATURE_ERROR", "Signature is invalid or missing"},
    {123, "TEST_FAILED_ERROR", "Failed a test e.g. known answer test"},
    {117, "BAD_FLAG_ERROR", "Invalid option"},
    {118, "WIPE_ERROR", "Failed to wipe data"},
    {9999, "MISC_ERROR", "Miscellaneous error"},
    {201, "PRNG_ERR_FILE_OPEN", "PRNG: Cannot open input file"},
    {202, "PRNG_ERR_FILE_CREATE", "PRNG: Cannot create output file"},
    {203, "PRNG_ERR_FILE_READ", "PRNG: File read error"},
    {204, "PRNG_ERR_FILE_WRITE", "PRNG: File write error"},
    {205, "PRNG_ERR_FILE_LOCK", "PRNG: File locking error"},
    {210, "PRNG_ERR_UNINST", "PRNG: Uninstantiation failed"},
    {211, "PRNG_ERR_TOOBIG", "PRNG: Requested length is too large"},
    {212, "PRNG_ERR_FAILURE", "PRNG: Function failed"},
    {213, "PRNG_ERR_BADPARAM", "PRNG: Invalid input parameter"},
    {214, "PRNG_ERR_NOTAVAIL", "PRNG: Function is not available"},
    {299, "PRNG_ERR_CATASTROPHIC", "PRNG: Catastrophic failure"},
}};

}  // namespace

// Walks the table row by row and returns a pointer into it, so the entry stays valid while the
// library is loaded and must not be freed. Callers have to handle nullptr; API_ErrorLookup turns
// it into a return of 0.
const ErrorEntry* error_entry(std::int32_t code) {
    // The magnitude of INT32_MIN does not fit; no row has it anyway.
    if (code == INT32_MIN) return nullptr;
    // Lets a caller pass the negative result of an export unchanged: -118 becomes 118 and finds
    // the WIPE_ERROR row. INT32_MIN has to be gone by now, since negating it would overflow.
    if (code < 0) code = -code;
    for (const ErrorEntry& e : kErrorTable)
        if (e.code == code) return &e;
    return nullptr;
}

}  // namespace quelvor
