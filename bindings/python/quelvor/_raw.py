"""The library's functions as ctypes signatures, and its constants.

Written by bindings/generate.py from include/quelvor.h; do not edit."""

from ctypes import c_char_p, c_int32, c_uint32, c_void_p

# Every function returns int32_t; the argument types follow the header,
# with every pointer but an input text a c_void_p.
SIGNATURES = {
    "API_ErrorCode": (),  # -
    "API_ErrorLookup": (c_void_p, c_int32, c_int32),  # output, max_chars, code
    "API_PowerUpTests": (c_uint32,),  # options
    "API_Version": (),  # -
    "API_CompileTime": (c_void_p, c_int32),  # output, max_chars
    "API_ModuleName": (c_void_p, c_int32, c_uint32),  # output, max_chars, selector
    "CNV_HexStrFromBytes": (c_void_p, c_int32, c_void_p, c_int32),  # output, max_chars, input, length
    "CNV_BytesFromHexStr": (c_void_p, c_int32, c_char_p),  # output, output_size, hex
    "CNV_HexFilter": (c_void_p, c_char_p, c_int32),  # output, input, length
    "CNV_B64StrFromBytes": (c_void_p, c_int32, c_void_p, c_int32),  # output, max_chars, input, length
    "CNV_BytesFromB64Str": (c_void_p, c_int32, c_char_p),  # output, output_size, b64
    "CNV_B64Filter": (c_void_p, c_char_p, c_int32),  # output, input, length
    "PAD_BytesBlock": (c_void_p, c_int32, c_void_p, c_int32, c_int32, c_uint32),  # output, output_size, input, input_length, block_length, options
    "PAD_UnpadBytes": (c_void_p, c_int32, c_void_p, c_int32, c_int32, c_uint32),  # output, output_size, input, input_length, block_length, options
    "PAD_HexBlock": (c_void_p, c_int32, c_char_p, c_int32, c_uint32),  # output, max_chars, hex, block_length, options
    "PAD_UnpadHex": (c_void_p, c_int32, c_char_p, c_int32, c_uint32),  # output, max_chars, hex, block_length, options
    "CRC_Bytes": (c_void_p, c_int32, c_uint32),  # data, length, options
    "CRC_String": (c_char_p, c_uint32),  # text, options
    "CRC_File": (c_char_p, c_uint32),  # file_name, options
    "ZLIB_Deflate": (c_void_p, c_int32, c_void_p, c_int32),  # output, output_size, input, input_length
    "ZLIB_Inflate": (c_void_p, c_int32, c_void_p, c_int32),  # output, output_size, input, input_length
    "WIPE_Data": (c_void_p, c_int32),  # data, length
    "WIPE_File": (c_char_p, c_uint32),  # file_name, options
    "SHA1_Init": (),  # -
    "SHA1_AddBytes": (c_int32, c_void_p, c_int32),  # handle, data, length
    "SHA1_AddString": (c_int32, c_char_p),  # handle, text
    "SHA1_HexDigest": (c_void_p, c_int32),  # output, handle
    "SHA1_Reset": (c_int32,),  # handle
    "SHA1_BytesHash": (c_void_p, c_void_p, c_int32),  # output, data, length
    "SHA1_BytesHexHash": (c_void_p, c_void_p, c_int32),  # output, data, length
    "SHA1_StringHexHash": (c_void_p, c_char_p),  # output, text
    "SHA1_FileHexHash": (c_void_p, c_char_p, c_char_p),  # output, file_name, mode
    "SHA1_Hmac": (c_void_p, c_void_p, c_int32, c_void_p, c_int32),  # output, data, data_length, key, key_length
    "SHA1_HmacHex": (c_void_p, c_char_p, c_char_p),  # output, data_hex, key_hex
    "SHA2_Init": (),  # -
    "SHA2_AddBytes": (c_int32, c_void_p, c_int32),  # handle, data, length
    "SHA2_AddString": (c_int32, c_char_p),  # handle, text
    "SHA2_HexDigest": (c_void_p, c_int32),  # output, handle
    "SHA2_Reset": (c_int32,),  # handle
    "SHA2_BytesHash": (c_void_p, c_void_p, c_int32),  # output, data, length
    "SHA2_BytesHexHash": (c_void_p, c_void_p, c_int32),  # output, data, length
    "SHA2_StringHexHash": (c_void_p, c_char_p),  # output, text
    "SHA2_FileHexHash": (c_void_p, c_char_p, c_char_p),  # output, file_name, mode
    "SHA2_Hmac": (c_void_p, c_void_p, c_int32, c_void_p, c_int32),  # output, data, data_length, key, key_length
    "SHA2_HmacHex": (c_void_p, c_char_p, c_char_p),  # output, data_hex, key_hex
    "MD5_Init": (),  # -
    "MD5_AddBytes": (c_int32, c_void_p, c_int32),  # handle, data, length
    "MD5_AddString": (c_int32, c_char_p),  # handle, text
    "MD5_HexDigest": (c_void_p, c_int32),  # output, handle
    "MD5_Reset": (c_int32,),  # handle
    "MD5_BytesHash": (c_void_p, c_void_p, c_int32),  # output, data, length
    "MD5_BytesHexHash": (c_void_p, c_void_p, c_int32),  # output, data, length
    "MD5_StringHexHash": (c_void_p, c_char_p),  # output, text
    "MD5_FileHexHash": (c_void_p, c_char_p, c_char_p),  # output, file_name, mode
    "MD5_Hmac": (c_void_p, c_void_p, c_int32, c_void_p, c_int32),  # output, data, data_length, key, key_length
    "MD5_HmacHex": (c_void_p, c_char_p, c_char_p),  # output, data_hex, key_hex
    "HASH_Bytes": (c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, output_length, data, data_length, options
    "HASH_File": (c_void_p, c_int32, c_char_p, c_uint32),  # output, output_length, file_name, options
    "HASH_HexFromBytes": (c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, max_chars, data, data_length, options
    "HASH_HexFromFile": (c_void_p, c_int32, c_char_p, c_uint32),  # output, max_chars, file_name, options
    "HASH_HexFromHex": (c_void_p, c_int32, c_char_p, c_uint32),  # output, max_chars, data_hex, options
    "MAC_Bytes": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, output_length, message, message_length, key, key_length, options
    "MAC_HexFromBytes": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, max_chars, message, message_length, key, key_length, options
    "MAC_HexFromHex": (c_void_p, c_int32, c_char_p, c_char_p, c_uint32),  # output, max_chars, message_hex, key_hex, options
    "PBE_Kdf2": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_int32, c_uint32),  # output, key_length, password, password_length, salt, salt_length, count, options
    "PBE_Kdf2Hex": (c_void_p, c_int32, c_int32, c_char_p, c_char_p, c_int32, c_uint32),  # output, max_chars, key_length, password, salt_hex, count, options
    "AES128_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32),  # output, input, length, key, encrypt
    "AES128_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32, c_char_p, c_void_p),  # output, input, length, key, encrypt, mode, iv
    "AES128_Hex": (c_void_p, c_char_p, c_char_p, c_uint32),  # output, input, key, encrypt
    "AES128_HexMode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input, key, encrypt, mode, iv
    "AES128_B64Mode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input, key, encrypt, mode, iv
    "AES128_File": (c_char_p, c_char_p, c_void_p, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, encrypt, mode, iv
    "AES128_FileHex": (c_char_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key, encrypt, mode, iv
    "AES128_Init": (c_void_p, c_uint32, c_char_p, c_void_p),  # key, encrypt, mode, iv
    "AES128_InitHex": (c_char_p, c_uint32, c_char_p, c_char_p),  # key, encrypt, mode, iv
    "AES128_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "AES128_UpdateHex": (c_int32, c_void_p),  # handle, data
    "AES128_Final": (c_int32,),  # handle
    "AES128_InitError": (),  # -
    "AES192_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32),  # output, input, length, key, encrypt
    "AES192_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32, c_char_p, c_void_p),  # output, input, length, key, encrypt, mode, iv
    "AES192_Hex": (c_void_p, c_char_p, c_char_p, c_uint32),  # output, input, key, encrypt
    "AES192_HexMode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input, key, encrypt, mode, iv
    "AES192_B64Mode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input, key, encrypt, mode, iv
    "AES192_File": (c_char_p, c_char_p, c_void_p, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, encrypt, mode, iv
    "AES192_FileHex": (c_char_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key, encrypt, mode, iv
    "AES192_Init": (c_void_p, c_uint32, c_char_p, c_void_p),  # key, encrypt, mode, iv
    "AES192_InitHex": (c_char_p, c_uint32, c_char_p, c_char_p),  # key, encrypt, mode, iv
    "AES192_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "AES192_UpdateHex": (c_int32, c_void_p),  # handle, data
    "AES192_Final": (c_int32,),  # handle
    "AES192_InitError": (),  # -
    "AES256_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32),  # output, input, length, key, encrypt
    "AES256_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32, c_char_p, c_void_p),  # output, input, length, key, encrypt, mode, iv
    "AES256_Hex": (c_void_p, c_char_p, c_char_p, c_uint32),  # output, input, key, encrypt
    "AES256_HexMode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input, key, encrypt, mode, iv
    "AES256_B64Mode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input, key, encrypt, mode, iv
    "AES256_File": (c_char_p, c_char_p, c_void_p, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, encrypt, mode, iv
    "AES256_FileHex": (c_char_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key, encrypt, mode, iv
    "AES256_Init": (c_void_p, c_uint32, c_char_p, c_void_p),  # key, encrypt, mode, iv
    "AES256_InitHex": (c_char_p, c_uint32, c_char_p, c_char_p),  # key, encrypt, mode, iv
    "AES256_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "AES256_UpdateHex": (c_int32, c_void_p),  # handle, data
    "AES256_Final": (c_int32,),  # handle
    "AES256_InitError": (),  # -
    "AES_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_int32, c_int32, c_uint32),  # output, input, length, key, key_bits, block_bits, encrypt
    "AES_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_int32, c_int32, c_uint32, c_char_p, c_void_p),  # output, input, length, key, key_bits, block_bits, encrypt, mode, iv
    "AES_Hex": (c_void_p, c_char_p, c_char_p, c_int32, c_int32, c_uint32),  # output, input, key, key_bits, block_bits, encrypt
    "AES_HexMode": (c_void_p, c_char_p, c_char_p, c_int32, c_int32, c_uint32, c_char_p, c_char_p),  # output, input, key, key_bits, block_bits, encrypt, mode, iv
    "AES_File": (c_char_p, c_char_p, c_void_p, c_int32, c_int32, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, key_bits, block_bits, encrypt, mode, iv
    "AES_FileHex": (c_char_p, c_char_p, c_char_p, c_int32, c_int32, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key, key_bits, block_bits, encrypt, mode, iv
    "AES_Init": (c_void_p, c_int32, c_int32, c_uint32, c_char_p, c_void_p),  # key, key_bits, block_bits, encrypt, mode, iv
    "AES_InitHex": (c_char_p, c_int32, c_int32, c_uint32, c_char_p, c_char_p),  # key, key_bits, block_bits, encrypt, mode, iv
    "AES_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "AES_UpdateHex": (c_int32, c_void_p),  # handle, data
    "AES_Ecb": (c_int32, c_void_p, c_int32, c_uint32),  # handle, data, length, encrypt
    "AES_EcbHex": (c_int32, c_void_p, c_uint32),  # handle, data, encrypt
    "AES_Final": (c_int32,),  # handle
    "AES_InitError": (),  # -
    "DES_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32),  # output, input, length, key, encrypt
    "DES_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32, c_char_p, c_void_p),  # output, input, length, key, encrypt, mode, iv
    "DES_Hex": (c_void_p, c_char_p, c_char_p, c_uint32),  # output, input_hex, key_hex, encrypt
    "DES_HexMode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input_hex, key_hex, encrypt, mode, iv_hex
    "DES_B64Mode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input_b64, key_b64, encrypt, mode, iv_b64
    "DES_File": (c_char_p, c_char_p, c_void_p, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, encrypt, mode, iv
    "DES_FileHex": (c_char_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key_hex, encrypt, mode, iv_hex
    "DES_Init": (c_void_p, c_uint32, c_char_p, c_void_p),  # key, encrypt, mode, iv
    "DES_InitHex": (c_char_p, c_uint32, c_char_p, c_char_p),  # key_hex, encrypt, mode, iv_hex
    "DES_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "DES_UpdateHex": (c_int32, c_void_p),  # handle, data_hex
    "DES_Final": (c_int32,),  # handle
    "DES_InitError": (),  # -
    "TDEA_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32),  # output, input, length, key, encrypt
    "TDEA_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_uint32, c_char_p, c_void_p),  # output, input, length, key, encrypt, mode, iv
    "TDEA_Hex": (c_void_p, c_char_p, c_char_p, c_uint32),  # output, input_hex, key_hex, encrypt
    "TDEA_HexMode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input_hex, key_hex, encrypt, mode, iv_hex
    "TDEA_B64Mode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input_b64, key_b64, encrypt, mode, iv_b64
    "TDEA_File": (c_char_p, c_char_p, c_void_p, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, encrypt, mode, iv
    "TDEA_FileHex": (c_char_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key_hex, encrypt, mode, iv_hex
    "TDEA_Init": (c_void_p, c_uint32, c_char_p, c_void_p),  # key, encrypt, mode, iv
    "TDEA_InitHex": (c_char_p, c_uint32, c_char_p, c_char_p),  # key_hex, encrypt, mode, iv_hex
    "TDEA_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "TDEA_UpdateHex": (c_int32, c_void_p),  # handle, data_hex
    "TDEA_Final": (c_int32,),  # handle
    "TDEA_InitError": (),  # -
    "BLF_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, input, length, key, key_length, encrypt
    "BLF_BytesMode": (c_void_p, c_void_p, c_int32, c_void_p, c_int32, c_uint32, c_char_p, c_void_p),  # output, input, length, key, key_length, encrypt, mode, iv
    "BLF_Hex": (c_void_p, c_char_p, c_char_p, c_uint32),  # output, input_hex, key_hex, encrypt
    "BLF_HexMode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input_hex, key_hex, encrypt, mode, iv_hex
    "BLF_B64Mode": (c_void_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output, input_b64, key_b64, encrypt, mode, iv_b64
    "BLF_File": (c_char_p, c_char_p, c_void_p, c_int32, c_uint32, c_char_p, c_void_p),  # output_file, input_file, key, key_length, encrypt, mode, iv
    "BLF_FileHex": (c_char_p, c_char_p, c_char_p, c_uint32, c_char_p, c_char_p),  # output_file, input_file, key_hex, encrypt, mode, iv_hex
    "BLF_Init": (c_void_p, c_int32, c_uint32, c_char_p, c_void_p),  # key, key_length, encrypt, mode, iv
    "BLF_InitHex": (c_char_p, c_uint32, c_char_p, c_char_p),  # key_hex, encrypt, mode, iv_hex
    "BLF_Update": (c_int32, c_void_p, c_int32),  # handle, data, length
    "BLF_UpdateHex": (c_int32, c_void_p),  # handle, data_hex
    "BLF_Ecb": (c_int32, c_void_p, c_int32, c_uint32),  # handle, data, length, encrypt
    "BLF_EcbHex": (c_int32, c_void_p, c_uint32),  # handle, data_hex, encrypt
    "BLF_Final": (c_int32,),  # handle
    "BLF_InitError": (),  # -
    "bf_Init": (c_void_p, c_int32),  # key, key_length
    "bf_BlockEnc": (c_int32, c_void_p),  # handle, block
    "bf_BlockDec": (c_int32, c_void_p),  # handle, block
    "bf_Final": (c_int32,),  # handle
    "bf_StringEnc": (c_void_p, c_void_p, c_int32, c_void_p, c_int32),  # output, input, length, key, key_length
    "bf_StringDec": (c_void_p, c_void_p, c_int32, c_void_p, c_int32),  # output, input, length, key, key_length
    "bf_FileEnc": (c_char_p, c_char_p, c_void_p, c_int32),  # output_file, input_file, key, key_length
    "bf_FileDec": (c_char_p, c_char_p, c_void_p, c_int32),  # output_file, input_file, key, key_length
    "DES_CheckKey": (c_void_p, c_int32),  # key, key_length
    "DES_CheckKeyHex": (c_char_p,),  # key_hex
    "CIPHER_KeyWrap": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, output_length, data, data_length, kek, kek_length, options
    "CIPHER_KeyUnwrap": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, output_length, data, data_length, kek, kek_length, options
    "GCM_Encrypt": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, output_length, tag, tag_length, input, input_length, key, key_length, iv, iv_length, aad, aad_length, options
    "GCM_Decrypt": (c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_uint32),  # output, output_length, input, input_length, key, key_length, iv, iv_length, aad, aad_length, tag, tag_length, options
    "GCM_InitKey": (c_void_p, c_int32, c_uint32),  # key, key_length, options
    "GCM_NextEncrypt": (c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32),  # handle, output, output_length, tag, tag_length, input, input_length, iv, iv_length, aad, aad_length
    "GCM_NextDecrypt": (c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32, c_void_p, c_int32),  # handle, output, output_length, input, input_length, iv, iv_length, aad, aad_length, tag, tag_length
    "GCM_FinishKey": (c_int32,),  # handle
    "PC1_Bytes": (c_void_p, c_void_p, c_int32, c_void_p, c_int32),  # output, input, length, key, key_length
    "PC1_Hex": (c_void_p, c_int32, c_char_p, c_char_p),  # output, max_chars, input_hex, key_hex
    "PC1_File": (c_char_p, c_char_p, c_void_p, c_int32),  # output_file, input_file, key, key_length
    "RNG_KeyBytes": (c_void_p, c_int32, c_void_p, c_int32),  # output, n, seed, seed_length
    "RNG_KeyHex": (c_void_p, c_int32, c_int32, c_void_p, c_int32),  # output, max_chars, count, seed, seed_length
    "RNG_KeyGenerate": (c_void_p, c_int32, c_char_p, c_void_p, c_int32),  # output, n, seed, reserved, options
    "RNG_KeyGenHex": (c_void_p, c_int32, c_char_p, c_void_p, c_int32),  # output, count, seed, reserved, options
    "RNG_BytesWithPrompt": (c_void_p, c_int32, c_char_p, c_int32),  # output, n, prompt, options
    "RNG_HexWithPrompt": (c_void_p, c_int32, c_int32, c_char_p, c_int32),  # output, max_chars, count, prompt, options
    "RNG_Nonce": (c_void_p, c_int32, c_void_p),  # output, n, reserved
    "RNG_NonceData": (c_void_p, c_int32),  # output, n
    "RNG_NonceHex": (c_void_p, c_int32, c_void_p),  # output, count, reserved
    "RNG_NonceDataHex": (c_void_p, c_int32, c_int32),  # output, max_chars, count
    "RNG_Number": (c_int32, c_int32),  # lower, upper
    "RNG_Long": (c_int32, c_int32, c_void_p),  # lower, upper, reserved
    "RNG_Initialize": (c_char_p, c_int32),  # seed_file, options
    "RNG_MakeSeedFile": (c_char_p, c_char_p, c_int32),  # seed_file, prompt, options
    "RNG_UpdateSeedFile": (c_char_p, c_int32),  # seed_file, options
    "RNG_Test": (c_char_p,),  # report_file
    "RAN_KeyGenerate": (c_void_p, c_int32, c_int32),  # output, n, prompt
    "RAN_KeyGenHex": (c_void_p, c_int32, c_int32),  # output, count, prompt
    "RAN_DESKeyGenerate": (c_void_p, c_int32),  # output, prompt
    "RAN_TDEAKeyGenerate": (c_void_p, c_int32),  # output, prompt
    "RAN_DESKeyGenHex": (c_void_p, c_int32),  # output, prompt
    "RAN_TDEAKeyGenHex": (c_void_p, c_int32),  # output, prompt
    "RAN_Nonce": (c_void_p, c_int32),  # output, n
    "RAN_NonceHex": (c_void_p, c_int32),  # output, count
    "RAN_Long": (c_int32, c_int32),  # lower, upper
    "RAN_Seed": (c_void_p, c_int32, c_int32),  # reserved, unused, prompt
    "RAN_Test": (c_char_p,),  # report_file
}


def bind(lib):
    """Sets the result and argument types of every function of the loaded library."""
    for name, argtypes in SIGNATURES.items():
        function = getattr(lib, name)
        function.restype = c_int32
        function.argtypes = argtypes


QUELVOR_VERSION_MAJOR = 4
QUELVOR_VERSION_MINOR = 4
QUELVOR_VERSION_PATCH = 0
QUELVOR_VERSION_NUMBER = 440
SUCCESS_NO_ERROR = 0
OPEN_ERROR = 1
CREATE_ERROR = 2
READ_ERROR = 3
WRITE_ERROR = 4
BAD_LENGTH_ERROR = 9
SHORT_BUF_ERROR = 17
DECRYPT_ERROR = 18
TOO_SHORT_ERROR = 125
BAD_KEY_LEN_ERROR = 33
BAD_BLK_LEN_ERROR = 34
BAD_MODE_ERROR = 35
NULL_ERROR = 39
BAD_KEY_ERROR = 48
BAD_IV_ERROR = 51
WEAK_KEY_ERROR = 52
INVALID_HANDLE_ERROR = 64
MEMORY_ERROR = 1024
BAD_PARAM_ERROR = 106
BAD_FORMAT_ERROR = 107
EOF_ERROR = 109
INVALID_DATA_ERROR = 116
SIGNATURE_ERROR = 122
TEST_FAILED_ERROR = 123
BAD_FLAG_ERROR = 117
WIPE_ERROR = 118
MISC_ERROR = 9999
PRNG_ERR_FILE_OPEN = 201
PRNG_ERR_FILE_CREATE = 202
PRNG_ERR_FILE_READ = 203
PRNG_ERR_FILE_WRITE = 204
PRNG_ERR_FILE_LOCK = 205
PRNG_ERR_UNINST = 210
PRNG_ERR_TOOBIG = 211
PRNG_ERR_FAILURE = 212
PRNG_ERR_BADPARAM = 213
PRNG_ERR_NOTAVAIL = 214
PRNG_ERR_CATASTROPHIC = 299
SELFTEST_FAILED_CODE = 77
NOT_SUPPORTED_CODE = 83
CORRUPT_DATA_CODE = 84
MISSING_POINTER_CODE = 94
OPT_HASH_SHA1 = 0
OPT_HASH_MD5 = 1
OPT_HASH_MD2 = 2
OPT_HASH_SHA256 = 3
OPT_HASH_SHA384 = 4
OPT_HASH_SHA512 = 5
OPT_HASH_SHA224 = 6
OPT_HASH_RMD160 = 7
OPT_FILE_TEXT = 0x10000
OPT_MAC_CMAC = 0x100
OPT_CMAC_TDEA = 0x100
OPT_CMAC_AES128 = 0x101
OPT_CMAC_AES192 = 0x102
OPT_CMAC_AES256 = 0x103
CIPHER_OPT_TDEA = 0x10
CIPHER_OPT_AES128 = 0x20
CIPHER_OPT_AES192 = 0x30
CIPHER_OPT_AES256 = 0x40
RNG_OPT_DES_KEY = 2
RNG_OPT_STRENGTH_128 = 1
RNG_OPT_CONSOLE_PROMPT = 0x100000
