Attribute VB_Name = "Quelvor"
' Written by bindings/generate.py from include/quelvor.h; do not edit.
' The functions of quelvorlib.dll (64-bit Office: the DLL is x64 only).
' 32-bit values are Long (an unsigned option word too); texts are String,
' passed as ANSI (fill an output with String(n + 1, vbNullChar) first);
' every other pointer is LongPtr: VarPtr(buffer(0)) for a Byte array, 0 for none.
Option Explicit

Public Const QUELVOR_VERSION_MAJOR As Long = 4
Public Const QUELVOR_VERSION_MINOR As Long = 4
Public Const QUELVOR_VERSION_PATCH As Long = 0
Public Const QUELVOR_VERSION_NUMBER As Long = 440
Public Const SUCCESS_NO_ERROR As Long = 0
Public Const OPEN_ERROR As Long = 1
Public Const CREATE_ERROR As Long = 2
Public Const READ_ERROR As Long = 3
Public Const WRITE_ERROR As Long = 4
Public Const BAD_LENGTH_ERROR As Long = 9
Public Const SHORT_BUF_ERROR As Long = 17
Public Const DECRYPT_ERROR As Long = 18
Public Const TOO_SHORT_ERROR As Long = 125
Public Const BAD_KEY_LEN_ERROR As Long = 33
Public Const BAD_BLK_LEN_ERROR As Long = 34
Public Const BAD_MODE_ERROR As Long = 35
Public Const NULL_ERROR As Long = 39
Public Const BAD_KEY_ERROR As Long = 48
Public Const BAD_IV_ERROR As Long = 51
Public Const WEAK_KEY_ERROR As Long = 52
Public Const INVALID_HANDLE_ERROR As Long = 64
Public Const MEMORY_ERROR As Long = 1024
Public Const BAD_PARAM_ERROR As Long = 106
Public Const BAD_FORMAT_ERROR As Long = 107
Public Const EOF_ERROR As Long = 109
Public Const INVALID_DATA_ERROR As Long = 116
Public Const SIGNATURE_ERROR As Long = 122
Public Const TEST_FAILED_ERROR As Long = 123
Public Const BAD_FLAG_ERROR As Long = 117
Public Const WIPE_ERROR As Long = 118
Public Const MISC_ERROR As Long = 9999
Public Const PRNG_ERR_FILE_OPEN As Long = 201
Public Const PRNG_ERR_FILE_CREATE As Long = 202
Public Const PRNG_ERR_FILE_READ As Long = 203
Public Const PRNG_ERR_FILE_WRITE As Long = 204
Public Const PRNG_ERR_FILE_LOCK As Long = 205
Public Const PRNG_ERR_UNINST As Long = 210
Public Const PRNG_ERR_TOOBIG As Long = 211
Public Const PRNG_ERR_FAILURE As Long = 212
Public Const PRNG_ERR_BADPARAM As Long = 213
Public Const PRNG_ERR_NOTAVAIL As Long = 214
Public Const PRNG_ERR_CATASTROPHIC As Long = 299
Public Const SELFTEST_FAILED_CODE As Long = 77
Public Const NOT_SUPPORTED_CODE As Long = 83
Public Const CORRUPT_DATA_CODE As Long = 84
Public Const MISSING_POINTER_CODE As Long = 94
Public Const OPT_HASH_SHA1 As Long = 0
Public Const OPT_HASH_MD5 As Long = 1
Public Const OPT_HASH_MD2 As Long = 2
Public Const OPT_HASH_SHA256 As Long = 3
Public Const OPT_HASH_SHA384 As Long = 4
Public Const OPT_HASH_SHA512 As Long = 5
Public Const OPT_HASH_SHA224 As Long = 6
Public Const OPT_HASH_RMD160 As Long = 7
Public Const OPT_FILE_TEXT As Long = &H10000&
Public Const OPT_MAC_CMAC As Long = &H100&
Public Const OPT_CMAC_TDEA As Long = &H100&
Public Const OPT_CMAC_AES128 As Long = &H101&
Public Const OPT_CMAC_AES192 As Long = &H102&
Public Const OPT_CMAC_AES256 As Long = &H103&
Public Const CIPHER_OPT_TDEA As Long = &H10&
Public Const CIPHER_OPT_AES128 As Long = &H20&
Public Const CIPHER_OPT_AES192 As Long = &H30&
Public Const CIPHER_OPT_AES256 As Long = &H40&
Public Const RNG_OPT_DES_KEY As Long = 2
Public Const RNG_OPT_STRENGTH_128 As Long = 1
Public Const RNG_OPT_CONSOLE_PROMPT As Long = &H100000&

Public Declare PtrSafe Function API_ErrorCode Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function API_ErrorLookup Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal code As Long) As Long
Public Declare PtrSafe Function API_PowerUpTests Lib "quelvorlib.dll" (ByVal options As Long) As Long
Public Declare PtrSafe Function API_Version Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function API_CompileTime Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long) As Long
Public Declare PtrSafe Function API_ModuleName Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal selector As Long) As Long
Public Declare PtrSafe Function CNV_HexStrFromBytes Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal input_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function CNV_BytesFromHexStr Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_size As Long, ByVal hex_ As String) As Long
Public Declare PtrSafe Function CNV_HexFilter Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal length As Long) As Long
Public Declare PtrSafe Function CNV_B64StrFromBytes Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal input_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function CNV_BytesFromB64Str Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_size As Long, ByVal b64 As String) As Long
Public Declare PtrSafe Function CNV_B64Filter Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal length As Long) As Long
Public Declare PtrSafe Function PAD_BytesBlock Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_size As Long, ByVal input_ As LongPtr, ByVal input_length As Long, ByVal block_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function PAD_UnpadBytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_size As Long, ByVal input_ As LongPtr, ByVal input_length As Long, ByVal block_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function PAD_HexBlock Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal hex_ As String, ByVal block_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function PAD_UnpadHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal hex_ As String, ByVal block_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function CRC_Bytes Lib "quelvorlib.dll" (ByVal data_ As LongPtr, ByVal length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function CRC_String Lib "quelvorlib.dll" (ByVal text_ As String, ByVal options As Long) As Long
Public Declare PtrSafe Function CRC_File Lib "quelvorlib.dll" (ByVal file_name As String, ByVal options As Long) As Long
Public Declare PtrSafe Function ZLIB_Deflate Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_size As Long, ByVal input_ As LongPtr, ByVal input_length As Long) As Long
Public Declare PtrSafe Function ZLIB_Inflate Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_size As Long, ByVal input_ As LongPtr, ByVal input_length As Long) As Long
Public Declare PtrSafe Function WIPE_Data Lib "quelvorlib.dll" (ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function WIPE_File Lib "quelvorlib.dll" (ByVal file_name As String, ByVal options As Long) As Long
Public Declare PtrSafe Function SHA1_Init Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function SHA1_AddBytes Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function SHA1_AddString Lib "quelvorlib.dll" (ByVal handle As Long, ByVal text_ As String) As Long
Public Declare PtrSafe Function SHA1_HexDigest Lib "quelvorlib.dll" (ByVal output_ As String, ByVal handle As Long) As Long
Public Declare PtrSafe Function SHA1_Reset Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function SHA1_BytesHash Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function SHA1_BytesHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function SHA1_StringHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal text_ As String) As Long
Public Declare PtrSafe Function SHA1_FileHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal file_name As String, ByVal mode_ As String) As Long
Public Declare PtrSafe Function SHA1_Hmac Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function SHA1_HmacHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_hex As String, ByVal key_hex As String) As Long
Public Declare PtrSafe Function SHA2_Init Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function SHA2_AddBytes Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function SHA2_AddString Lib "quelvorlib.dll" (ByVal handle As Long, ByVal text_ As String) As Long
Public Declare PtrSafe Function SHA2_HexDigest Lib "quelvorlib.dll" (ByVal output_ As String, ByVal handle As Long) As Long
Public Declare PtrSafe Function SHA2_Reset Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function SHA2_BytesHash Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function SHA2_BytesHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function SHA2_StringHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal text_ As String) As Long
Public Declare PtrSafe Function SHA2_FileHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal file_name As String, ByVal mode_ As String) As Long
Public Declare PtrSafe Function SHA2_Hmac Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function SHA2_HmacHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_hex As String, ByVal key_hex As String) As Long
Public Declare PtrSafe Function MD5_Init Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function MD5_AddBytes Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function MD5_AddString Lib "quelvorlib.dll" (ByVal handle As Long, ByVal text_ As String) As Long
Public Declare PtrSafe Function MD5_HexDigest Lib "quelvorlib.dll" (ByVal output_ As String, ByVal handle As Long) As Long
Public Declare PtrSafe Function MD5_Reset Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function MD5_BytesHash Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function MD5_BytesHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function MD5_StringHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal text_ As String) As Long
Public Declare PtrSafe Function MD5_FileHexHash Lib "quelvorlib.dll" (ByVal output_ As String, ByVal file_name As String, ByVal mode_ As String) As Long
Public Declare PtrSafe Function MD5_Hmac Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function MD5_HmacHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal data_hex As String, ByVal key_hex As String) As Long
Public Declare PtrSafe Function HASH_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function HASH_File Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal file_name As String, ByVal options As Long) As Long
Public Declare PtrSafe Function HASH_HexFromBytes Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function HASH_HexFromFile Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal file_name As String, ByVal options As Long) As Long
Public Declare PtrSafe Function HASH_HexFromHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal data_hex As String, ByVal options As Long) As Long
Public Declare PtrSafe Function MAC_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal message As LongPtr, ByVal message_length As Long, ByVal key As LongPtr, ByVal key_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function MAC_HexFromBytes Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal message As LongPtr, ByVal message_length As Long, ByVal key As LongPtr, ByVal key_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function MAC_HexFromHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal message_hex As String, ByVal key_hex As String, ByVal options As Long) As Long
Public Declare PtrSafe Function PBE_Kdf2 Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal key_length As Long, ByVal password As LongPtr, ByVal password_length As Long, ByVal salt As LongPtr, ByVal salt_length As Long, ByVal count As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function PBE_Kdf2Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal key_length As Long, ByVal password As String, ByVal salt_hex As String, ByVal count As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function AES128_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES128_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES128_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES128_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES128_B64Mode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES128_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES128_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES128_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES128_InitHex Lib "quelvorlib.dll" (ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES128_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function AES128_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As String) As Long
Public Declare PtrSafe Function AES128_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function AES128_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function AES192_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES192_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES192_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES192_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES192_B64Mode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES192_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES192_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES192_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES192_InitHex Lib "quelvorlib.dll" (ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES192_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function AES192_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As String) As Long
Public Declare PtrSafe Function AES192_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function AES192_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function AES256_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES256_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES256_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES256_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES256_B64Mode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES256_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES256_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES256_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES256_InitHex Lib "quelvorlib.dll" (ByVal key As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES256_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function AES256_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As String) As Long
Public Declare PtrSafe Function AES256_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function AES256_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function AES_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_ As String, ByVal key As String, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As String, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function AES_InitHex Lib "quelvorlib.dll" (ByVal key As String, ByVal key_bits As Long, ByVal block_bits As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As String) As Long
Public Declare PtrSafe Function AES_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function AES_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As String) As Long
Public Declare PtrSafe Function AES_Ecb Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES_EcbHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function AES_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function AES_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function DES_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function DES_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function DES_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_hex As String, ByVal key_hex As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function DES_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_hex As String, ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function DES_B64Mode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_b64 As String, ByVal key_b64 As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_b64 As String) As Long
Public Declare PtrSafe Function DES_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function DES_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function DES_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function DES_InitHex Lib "quelvorlib.dll" (ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function DES_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function DES_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_hex As String) As Long
Public Declare PtrSafe Function DES_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function DES_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function TDEA_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function TDEA_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function TDEA_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_hex As String, ByVal key_hex As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function TDEA_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_hex As String, ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function TDEA_B64Mode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_b64 As String, ByVal key_b64 As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_b64 As String) As Long
Public Declare PtrSafe Function TDEA_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function TDEA_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function TDEA_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function TDEA_InitHex Lib "quelvorlib.dll" (ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function TDEA_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function TDEA_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_hex As String) As Long
Public Declare PtrSafe Function TDEA_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function TDEA_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function BLF_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_length As Long, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function BLF_BytesMode Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_length As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function BLF_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_hex As String, ByVal key_hex As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function BLF_HexMode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_hex As String, ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function BLF_B64Mode Lib "quelvorlib.dll" (ByVal output_ As String, ByVal input_b64 As String, ByVal key_b64 As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_b64 As String) As Long
Public Declare PtrSafe Function BLF_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal key_length As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function BLF_FileHex Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function BLF_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal key_length As Long, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv As LongPtr) As Long
Public Declare PtrSafe Function BLF_InitHex Lib "quelvorlib.dll" (ByVal key_hex As String, ByVal encrypt As Long, ByVal mode_ As String, ByVal iv_hex As String) As Long
Public Declare PtrSafe Function BLF_Update Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long) As Long
Public Declare PtrSafe Function BLF_UpdateHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_hex As String) As Long
Public Declare PtrSafe Function BLF_Ecb Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_ As LongPtr, ByVal length As Long, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function BLF_EcbHex Lib "quelvorlib.dll" (ByVal handle As Long, ByVal data_hex As String, ByVal encrypt As Long) As Long
Public Declare PtrSafe Function BLF_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function BLF_InitError Lib "quelvorlib.dll" () As Long
Public Declare PtrSafe Function bf_Init Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function bf_BlockEnc Lib "quelvorlib.dll" (ByVal handle As Long, ByVal block As LongPtr) As Long
Public Declare PtrSafe Function bf_BlockDec Lib "quelvorlib.dll" (ByVal handle As Long, ByVal block As LongPtr) As Long
Public Declare PtrSafe Function bf_Final Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function bf_StringEnc Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function bf_StringDec Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function bf_FileEnc Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function bf_FileDec Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function DES_CheckKey Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function DES_CheckKeyHex Lib "quelvorlib.dll" (ByVal key_hex As String) As Long
Public Declare PtrSafe Function CIPHER_KeyWrap Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal kek As LongPtr, ByVal kek_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function CIPHER_KeyUnwrap Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal data_ As LongPtr, ByVal data_length As Long, ByVal kek As LongPtr, ByVal kek_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function GCM_Encrypt Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal tag As LongPtr, ByVal tag_length As Long, ByVal input_ As LongPtr, ByVal input_length As Long, ByVal key As LongPtr, ByVal key_length As Long, ByVal iv As LongPtr, ByVal iv_length As Long, ByVal aad As LongPtr, ByVal aad_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function GCM_Decrypt Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal output_length As Long, ByVal input_ As LongPtr, ByVal input_length As Long, ByVal key As LongPtr, ByVal key_length As Long, ByVal iv As LongPtr, ByVal iv_length As Long, ByVal aad As LongPtr, ByVal aad_length As Long, ByVal tag As LongPtr, ByVal tag_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function GCM_InitKey Lib "quelvorlib.dll" (ByVal key As LongPtr, ByVal key_length As Long, ByVal options As Long) As Long
Public Declare PtrSafe Function GCM_NextEncrypt Lib "quelvorlib.dll" (ByVal handle As Long, ByVal output_ As LongPtr, ByVal output_length As Long, ByVal tag As LongPtr, ByVal tag_length As Long, ByVal input_ As LongPtr, ByVal input_length As Long, ByVal iv As LongPtr, ByVal iv_length As Long, ByVal aad As LongPtr, ByVal aad_length As Long) As Long
Public Declare PtrSafe Function GCM_NextDecrypt Lib "quelvorlib.dll" (ByVal handle As Long, ByVal output_ As LongPtr, ByVal output_length As Long, ByVal input_ As LongPtr, ByVal input_length As Long, ByVal iv As LongPtr, ByVal iv_length As Long, ByVal aad As LongPtr, ByVal aad_length As Long, ByVal tag As LongPtr, ByVal tag_length As Long) As Long
Public Declare PtrSafe Function GCM_FinishKey Lib "quelvorlib.dll" (ByVal handle As Long) As Long
Public Declare PtrSafe Function PC1_Bytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal input_ As LongPtr, ByVal length As Long, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function PC1_Hex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal input_hex As String, ByVal key_hex As String) As Long
Public Declare PtrSafe Function PC1_File Lib "quelvorlib.dll" (ByVal output_file As String, ByVal input_file As String, ByVal key As LongPtr, ByVal key_length As Long) As Long
Public Declare PtrSafe Function RNG_KeyBytes Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long, ByVal seed As LongPtr, ByVal seed_length As Long) As Long
Public Declare PtrSafe Function RNG_KeyHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal count As Long, ByVal seed As LongPtr, ByVal seed_length As Long) As Long
Public Declare PtrSafe Function RNG_KeyGenerate Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long, ByVal seed As String, ByVal reserved As LongPtr, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_KeyGenHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal count As Long, ByVal seed As String, ByVal reserved As LongPtr, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_BytesWithPrompt Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long, ByVal prompt As String, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_HexWithPrompt Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal count As Long, ByVal prompt As String, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_Nonce Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long, ByVal reserved As LongPtr) As Long
Public Declare PtrSafe Function RNG_NonceData Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long) As Long
Public Declare PtrSafe Function RNG_NonceHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal count As Long, ByVal reserved As LongPtr) As Long
Public Declare PtrSafe Function RNG_NonceDataHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal max_chars As Long, ByVal count As Long) As Long
Public Declare PtrSafe Function RNG_Number Lib "quelvorlib.dll" (ByVal lower As Long, ByVal upper As Long) As Long
Public Declare PtrSafe Function RNG_Long Lib "quelvorlib.dll" (ByVal lower As Long, ByVal upper As Long, ByVal reserved As LongPtr) As Long
Public Declare PtrSafe Function RNG_Initialize Lib "quelvorlib.dll" (ByVal seed_file As String, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_MakeSeedFile Lib "quelvorlib.dll" (ByVal seed_file As String, ByVal prompt As String, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_UpdateSeedFile Lib "quelvorlib.dll" (ByVal seed_file As String, ByVal options As Long) As Long
Public Declare PtrSafe Function RNG_Test Lib "quelvorlib.dll" (ByVal report_file As String) As Long
Public Declare PtrSafe Function RAN_KeyGenerate Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_KeyGenHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal count As Long, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_DESKeyGenerate Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_TDEAKeyGenerate Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_DESKeyGenHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_TDEAKeyGenHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_Nonce Lib "quelvorlib.dll" (ByVal output_ As LongPtr, ByVal n As Long) As Long
Public Declare PtrSafe Function RAN_NonceHex Lib "quelvorlib.dll" (ByVal output_ As String, ByVal count As Long) As Long
Public Declare PtrSafe Function RAN_Long Lib "quelvorlib.dll" (ByVal lower As Long, ByVal upper As Long) As Long
Public Declare PtrSafe Function RAN_Seed Lib "quelvorlib.dll" (ByVal reserved As LongPtr, ByVal unused As Long, ByVal prompt As Long) As Long
Public Declare PtrSafe Function RAN_Test Lib "quelvorlib.dll" (ByVal report_file As String) As Long
