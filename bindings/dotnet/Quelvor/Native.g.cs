// Written by bindings/generate.py from include/quelvor.h; do not edit.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace Quelvor
{
    /// <summary>The library's functions as it exports them, and its constants.</summary>
    /// <remarks>Texts are ANSI; a text output is a StringBuilder with the capacity the
    /// function needs; byte arrays are passed pinned, so outputs are written in place.</remarks>
    public static partial class Native
    {
        /// <summary>quelvorlib.dll on Windows; Quelvor.dll.config maps it to libquelvor.so.4.</summary>
        public const string Library = "quelvorlib";

        public const int QUELVOR_VERSION_MAJOR = 4;
        public const int QUELVOR_VERSION_MINOR = 4;
        public const int QUELVOR_VERSION_PATCH = 0;
        public const int QUELVOR_VERSION_NUMBER = 440;
        public const int SUCCESS_NO_ERROR = 0;
        public const int OPEN_ERROR = 1;
        public const int CREATE_ERROR = 2;
        public const int READ_ERROR = 3;
        public const int WRITE_ERROR = 4;
        public const int BAD_LENGTH_ERROR = 9;
        public const int SHORT_BUF_ERROR = 17;
        public const int DECRYPT_ERROR = 18;
        public const int TOO_SHORT_ERROR = 125;
        public const int BAD_KEY_LEN_ERROR = 33;
        public const int BAD_BLK_LEN_ERROR = 34;
        public const int BAD_MODE_ERROR = 35;
        public const int NULL_ERROR = 39;
        public const int BAD_KEY_ERROR = 48;
        public const int BAD_IV_ERROR = 51;
        public const int WEAK_KEY_ERROR = 52;
        public const int INVALID_HANDLE_ERROR = 64;
        public const int MEMORY_ERROR = 1024;
        public const int BAD_PARAM_ERROR = 106;
        public const int BAD_FORMAT_ERROR = 107;
        public const int EOF_ERROR = 109;
        public const int INVALID_DATA_ERROR = 116;
        public const int SIGNATURE_ERROR = 122;
        public const int TEST_FAILED_ERROR = 123;
        public const int BAD_FLAG_ERROR = 117;
        public const int WIPE_ERROR = 118;
        public const int MISC_ERROR = 9999;
        public const int PRNG_ERR_FILE_OPEN = 201;
        public const int PRNG_ERR_FILE_CREATE = 202;
        public const int PRNG_ERR_FILE_READ = 203;
        public const int PRNG_ERR_FILE_WRITE = 204;
        public const int PRNG_ERR_FILE_LOCK = 205;
        public const int PRNG_ERR_UNINST = 210;
        public const int PRNG_ERR_TOOBIG = 211;
        public const int PRNG_ERR_FAILURE = 212;
        public const int PRNG_ERR_BADPARAM = 213;
        public const int PRNG_ERR_NOTAVAIL = 214;
        public const int PRNG_ERR_CATASTROPHIC = 299;
        public const int SELFTEST_FAILED_CODE = 77;
        public const int NOT_SUPPORTED_CODE = 83;
        public const int CORRUPT_DATA_CODE = 84;
        public const int MISSING_POINTER_CODE = 94;
        public const int OPT_HASH_SHA1 = 0;
        public const int OPT_HASH_MD5 = 1;
        public const int OPT_HASH_MD2 = 2;
        public const int OPT_HASH_SHA256 = 3;
        public const int OPT_HASH_SHA384 = 4;
        public const int OPT_HASH_SHA512 = 5;
        public const int OPT_HASH_SHA224 = 6;
        public const int OPT_HASH_RMD160 = 7;
        public const int OPT_FILE_TEXT = 0x10000;
        public const int OPT_MAC_CMAC = 0x100;
        public const int OPT_CMAC_TDEA = 0x100;
        public const int OPT_CMAC_AES128 = 0x101;
        public const int OPT_CMAC_AES192 = 0x102;
        public const int OPT_CMAC_AES256 = 0x103;
        public const int CIPHER_OPT_TDEA = 0x10;
        public const int CIPHER_OPT_AES128 = 0x20;
        public const int CIPHER_OPT_AES192 = 0x30;
        public const int CIPHER_OPT_AES256 = 0x40;
        public const int RNG_OPT_DES_KEY = 2;
        public const int RNG_OPT_STRENGTH_128 = 1;
        public const int RNG_OPT_CONSOLE_PROMPT = 0x100000;

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int API_ErrorCode();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int API_ErrorLookup([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, int code);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int API_PowerUpTests(uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int API_Version();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int API_CompileTime([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int API_ModuleName([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, uint selector);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CNV_HexStrFromBytes([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [In] byte[] input, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CNV_BytesFromHexStr([In, Out] byte[] output, int output_size, [MarshalAs(UnmanagedType.LPStr)] string hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CNV_HexFilter([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CNV_B64StrFromBytes([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [In] byte[] input, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CNV_BytesFromB64Str([In, Out] byte[] output, int output_size, [MarshalAs(UnmanagedType.LPStr)] string b64);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CNV_B64Filter([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PAD_BytesBlock([In, Out] byte[] output, int output_size, [In] byte[] input, int input_length, int block_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PAD_UnpadBytes([In, Out] byte[] output, int output_size, [In] byte[] input, int input_length, int block_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PAD_HexBlock([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [MarshalAs(UnmanagedType.LPStr)] string hex, int block_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PAD_UnpadHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [MarshalAs(UnmanagedType.LPStr)] string hex, int block_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CRC_Bytes([In] byte[] data, int length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CRC_String([MarshalAs(UnmanagedType.LPStr)] string text, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CRC_File([MarshalAs(UnmanagedType.LPStr)] string file_name, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int ZLIB_Deflate([In, Out] byte[] output, int output_size, [In] byte[] input, int input_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int ZLIB_Inflate([In, Out] byte[] output, int output_size, [In] byte[] input, int input_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int WIPE_Data([In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int WIPE_File([MarshalAs(UnmanagedType.LPStr)] string file_name, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_Init();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_AddBytes(int handle, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_AddString(int handle, [MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_HexDigest([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_Reset(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_BytesHash([In, Out] byte[] output, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_BytesHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_StringHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_FileHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string file_name, [MarshalAs(UnmanagedType.LPStr)] string mode);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_Hmac([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [In] byte[] data, int data_length, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA1_HmacHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string data_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_Init();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_AddBytes(int handle, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_AddString(int handle, [MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_HexDigest([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_Reset(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_BytesHash([In, Out] byte[] output, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_BytesHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_StringHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_FileHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string file_name, [MarshalAs(UnmanagedType.LPStr)] string mode);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_Hmac([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [In] byte[] data, int data_length, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int SHA2_HmacHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string data_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_Init();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_AddBytes(int handle, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_AddString(int handle, [MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_HexDigest([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_Reset(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_BytesHash([In, Out] byte[] output, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_BytesHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_StringHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string text);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_FileHexHash([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string file_name, [MarshalAs(UnmanagedType.LPStr)] string mode);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_Hmac([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [In] byte[] data, int data_length, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MD5_HmacHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string data_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int HASH_Bytes([In, Out] byte[] output, int output_length, [In] byte[] data, int data_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int HASH_File([In, Out] byte[] output, int output_length, [MarshalAs(UnmanagedType.LPStr)] string file_name, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int HASH_HexFromBytes([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [In] byte[] data, int data_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int HASH_HexFromFile([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [MarshalAs(UnmanagedType.LPStr)] string file_name, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int HASH_HexFromHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [MarshalAs(UnmanagedType.LPStr)] string data_hex, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MAC_Bytes([In, Out] byte[] output, int output_length, [In] byte[] message, int message_length, [In] byte[] key, int key_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MAC_HexFromBytes([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [In] byte[] message, int message_length, [In] byte[] key, int key_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int MAC_HexFromHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [MarshalAs(UnmanagedType.LPStr)] string message_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PBE_Kdf2([In, Out] byte[] output, int key_length, [In] byte[] password, int password_length, [In] byte[] salt, int salt_length, int count, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PBE_Kdf2Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, int key_length, [MarshalAs(UnmanagedType.LPStr)] string password, [MarshalAs(UnmanagedType.LPStr)] string salt_hex, int count, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_B64Mode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_Init([In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_InitHex([MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES128_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_B64Mode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_Init([In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_InitHex([MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES192_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_B64Mode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_Init([In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_InitHex([MarshalAs(UnmanagedType.LPStr)] string key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES256_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_bits, int block_bits, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_bits, int block_bits, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, int key_bits, int block_bits, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input, [MarshalAs(UnmanagedType.LPStr)] string key, int key_bits, int block_bits, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, int key_bits, int block_bits, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key, int key_bits, int block_bits, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_Init([In] byte[] key, int key_bits, int block_bits, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_InitHex([MarshalAs(UnmanagedType.LPStr)] string key, int key_bits, int block_bits, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_Ecb(int handle, [In, Out] byte[] data, int length, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_EcbHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int AES_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_B64Mode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_b64, [MarshalAs(UnmanagedType.LPStr)] string key_b64, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_b64);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_Init([In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_InitHex([MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_B64Mode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_b64, [MarshalAs(UnmanagedType.LPStr)] string key_b64, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_b64);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_Init([In] byte[] key, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_InitHex([MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int TDEA_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_length, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_BytesMode([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_length, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_HexMode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_B64Mode([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, [MarshalAs(UnmanagedType.LPStr)] string input_b64, [MarshalAs(UnmanagedType.LPStr)] string key_b64, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_b64);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, int key_length, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_FileHex([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_Init([In] byte[] key, int key_length, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [In] byte[] iv);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_InitHex([MarshalAs(UnmanagedType.LPStr)] string key_hex, uint encrypt, [MarshalAs(UnmanagedType.LPStr)] string mode, [MarshalAs(UnmanagedType.LPStr)] string iv_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_Update(int handle, [In, Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_UpdateHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_Ecb(int handle, [In, Out] byte[] data, int length, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_EcbHex(int handle, [MarshalAs(UnmanagedType.LPStr)] StringBuilder data_hex, uint encrypt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int BLF_InitError();
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_Init([In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_BlockEnc(int handle, [In, Out] byte[] block);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_BlockDec(int handle, [In, Out] byte[] block);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_Final(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_StringEnc([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_StringDec([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_FileEnc([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int bf_FileDec([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_CheckKey([In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int DES_CheckKeyHex([MarshalAs(UnmanagedType.LPStr)] string key_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CIPHER_KeyWrap([In, Out] byte[] output, int output_length, [In] byte[] data, int data_length, [In] byte[] kek, int kek_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int CIPHER_KeyUnwrap([In, Out] byte[] output, int output_length, [In] byte[] data, int data_length, [In] byte[] kek, int kek_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int GCM_Encrypt([In, Out] byte[] output, int output_length, [In, Out] byte[] tag, int tag_length, [In] byte[] input, int input_length, [In] byte[] key, int key_length, [In] byte[] iv, int iv_length, [In] byte[] aad, int aad_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int GCM_Decrypt([In, Out] byte[] output, int output_length, [In] byte[] input, int input_length, [In] byte[] key, int key_length, [In] byte[] iv, int iv_length, [In] byte[] aad, int aad_length, [In] byte[] tag, int tag_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int GCM_InitKey([In] byte[] key, int key_length, uint options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int GCM_NextEncrypt(int handle, [In, Out] byte[] output, int output_length, [In, Out] byte[] tag, int tag_length, [In] byte[] input, int input_length, [In] byte[] iv, int iv_length, [In] byte[] aad, int aad_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int GCM_NextDecrypt(int handle, [In, Out] byte[] output, int output_length, [In] byte[] input, int input_length, [In] byte[] iv, int iv_length, [In] byte[] aad, int aad_length, [In] byte[] tag, int tag_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int GCM_FinishKey(int handle);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PC1_Bytes([In, Out] byte[] output, [In] byte[] input, int length, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PC1_Hex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, [MarshalAs(UnmanagedType.LPStr)] string input_hex, [MarshalAs(UnmanagedType.LPStr)] string key_hex);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int PC1_File([MarshalAs(UnmanagedType.LPStr)] string output_file, [MarshalAs(UnmanagedType.LPStr)] string input_file, [In] byte[] key, int key_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_KeyBytes([In, Out] byte[] output, int n, [In] byte[] seed, int seed_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_KeyHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, int count, [In] byte[] seed, int seed_length);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_KeyGenerate([In, Out] byte[] output, int n, [MarshalAs(UnmanagedType.LPStr)] string seed, IntPtr reserved, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_KeyGenHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int count, [MarshalAs(UnmanagedType.LPStr)] string seed, IntPtr reserved, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_BytesWithPrompt([In, Out] byte[] output, int n, [MarshalAs(UnmanagedType.LPStr)] string prompt, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_HexWithPrompt([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, int count, [MarshalAs(UnmanagedType.LPStr)] string prompt, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_Nonce([In, Out] byte[] output, int n, IntPtr reserved);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_NonceData([In, Out] byte[] output, int n);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_NonceHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int count, IntPtr reserved);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_NonceDataHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int max_chars, int count);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_Number(int lower, int upper);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_Long(int lower, int upper, IntPtr reserved);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_Initialize([MarshalAs(UnmanagedType.LPStr)] string seed_file, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_MakeSeedFile([MarshalAs(UnmanagedType.LPStr)] string seed_file, [MarshalAs(UnmanagedType.LPStr)] string prompt, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_UpdateSeedFile([MarshalAs(UnmanagedType.LPStr)] string seed_file, int options);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RNG_Test([MarshalAs(UnmanagedType.LPStr)] string report_file);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_KeyGenerate([In, Out] byte[] output, int n, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_KeyGenHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int count, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_DESKeyGenerate([In, Out] byte[] output, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_TDEAKeyGenerate([In, Out] byte[] output, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_DESKeyGenHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_TDEAKeyGenHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_Nonce([In, Out] byte[] output, int n);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_NonceHex([MarshalAs(UnmanagedType.LPStr)] StringBuilder output, int count);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_Long(int lower, int upper);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_Seed(IntPtr reserved, int unused, int prompt);
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi, ExactSpelling = true)]
        public static extern int RAN_Test([MarshalAs(UnmanagedType.LPStr)] string report_file);
    }
}
