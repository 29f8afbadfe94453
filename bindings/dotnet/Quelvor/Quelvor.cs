// The idiomatic layer of the Quelvor assembly over the declarations in
// Native.g.cs: byte arrays in and out, QuelvorException for every failure the
// library reports, IDisposable objects over the per-thread contexts.
using System;
using System.Text;
using System.Threading;

namespace Quelvor
{
    /// <summary>A failure the library reported: Code is its error code (positive),
    /// Text the library's own text for it (API_ErrorLookup), "" when it has none.</summary>
    public class QuelvorException : Exception
    {
        public int Code { get; private set; }
        public string Text { get; private set; }
        public string Function { get; private set; }

        public QuelvorException(int code, string function, string detail = null)
            : base(Describe(Math.Abs(code), function, detail))
        {
            Code = Math.Abs(code);
            Text = Library.ErrorText(Code);
            Function = function;
        }

        static string Describe(int code, string function, string detail)
        {
            string text = detail ?? Library.ErrorText(code);
            if (text.Length == 0) text = "error " + code;
            return function + ": " + text;
        }

        /// <summary>For functions that return 0 or a positive code.</summary>
        internal static void Check(int rc, string function)
        {
            if (rc != 0) throw new QuelvorException(rc, function);
        }

        /// <summary>For functions that return a count or a negated code.</summary>
        internal static int Count(int rc, string function)
        {
            if (rc < 0) throw new QuelvorException(-rc, function);
            return rc;
        }
    }

    /// <summary>The library itself: version, self-tests, error texts.</summary>
    public static class Library
    {
        /// <summary>API_Version(): 440 for 4.4.0.</summary>
        public static int VersionNumber { get { return Native.API_Version(); } }

        public static string Version
        {
            get { int v = Native.API_Version(); return (v / 100) + "." + (v / 10 % 10) + "." + (v % 10); }
        }

        /// <summary>Reruns the power-up tests: true when all pass.</summary>
        public static bool SelfTest() { return Native.API_PowerUpTests(0) == 0; }

        public static string ErrorText(int code)
        {
            var sb = new StringBuilder(256);
            return Native.API_ErrorLookup(sb, 255, code) > 0 ? sb.ToString() : "";
        }
    }

    public enum HashAlgorithm { Sha1 = 0, Md5 = 1, Md2 = 2, Sha256 = 3, Sha384 = 4, Sha512 = 5, Sha224 = 6, Ripemd160 = 7 }

    /// <summary>ECB, CBC, CFB (full-block feedback), OFB, CTR (the whole block a big-endian counter).</summary>
    public enum CipherMode { Ecb, Cbc, Cfb, Ofb, Ctr }

    internal static class Util
    {
        internal static int DigestSize(HashAlgorithm a)
        {
            switch (a)
            {
                case HashAlgorithm.Sha1: case HashAlgorithm.Ripemd160: return 20;
                case HashAlgorithm.Md5: case HashAlgorithm.Md2: return 16;
                case HashAlgorithm.Sha224: return 28;
                case HashAlgorithm.Sha256: return 32;
                case HashAlgorithm.Sha384: return 48;
                default: return 64;
            }
        }

        internal static byte[] Take(byte[] buffer, int n)
        {
            if (n == buffer.Length) return buffer;
            var r = new byte[n];
            Buffer.BlockCopy(buffer, 0, r, 0, n);
            return r;
        }

        internal static byte[] OrEmpty(byte[] b) { return b ?? new byte[0]; }

        internal static string ModeName(CipherMode m) { return m.ToString().ToUpperInvariant(); }

        internal static void NotNull(object o, string name)
        {
            if (o == null) throw new ArgumentNullException(name);
        }
    }

    /// <summary>Digests of byte arrays.</summary>
    public static class Hash
    {
        public static byte[] Compute(byte[] data, HashAlgorithm algorithm = HashAlgorithm.Sha256)
        {
            Util.NotNull(data, "data");
            var output = new byte[Util.DigestSize(algorithm)];
            int n = QuelvorException.Count(Native.HASH_Bytes(output, output.Length, data, data.Length,
                (uint)algorithm), "HASH_Bytes");
            return Util.Take(output, n);
        }
    }

    /// <summary>Digests of files.</summary>
    public static class HashFile
    {
        public static byte[] Compute(string path, HashAlgorithm algorithm = HashAlgorithm.Sha256)
        {
            Util.NotNull(path, "path");
            var output = new byte[Util.DigestSize(algorithm)];
            int n = QuelvorException.Count(Native.HASH_File(output, output.Length, path, (uint)algorithm), "HASH_File");
            return Util.Take(output, n);
        }
    }

    /// <summary>HMAC with any digest but MD2.</summary>
    public static class Hmac
    {
        public static byte[] Compute(byte[] key, byte[] message, HashAlgorithm algorithm = HashAlgorithm.Sha256)
        {
            Util.NotNull(key, "key");
            Util.NotNull(message, "message");
            var output = new byte[Util.DigestSize(algorithm)];
            int n = QuelvorException.Count(Native.MAC_Bytes(output, output.Length, message, message.Length, key,
                key.Length, (uint)algorithm), "MAC_Bytes");
            return Util.Take(output, n);
        }
    }

    /// <summary>CMAC with AES (16-, 24- or 32-byte key; 16-byte tag) or Triple DES (24 bytes; 8-byte tag).</summary>
    public static class Cmac
    {
        public static byte[] ComputeAes(byte[] key, byte[] message)
        {
            Util.NotNull(key, "key");
            uint option = key.Length == 16 ? (uint)Native.OPT_CMAC_AES128 : key.Length == 24 ?
                (uint)Native.OPT_CMAC_AES192 : key.Length == 32 ? (uint)Native.OPT_CMAC_AES256 : 0;
            if (option == 0) throw new QuelvorException(Native.BAD_KEY_LEN_ERROR, "Cmac", "an AES key is 16, 24 or 32 bytes");
            return Compute(key, message, option);
        }

        public static byte[] ComputeTdea(byte[] key, byte[] message)
        {
            Util.NotNull(key, "key");
            return Compute(key, message, (uint)Native.OPT_CMAC_TDEA);
        }

        static byte[] Compute(byte[] key, byte[] message, uint option)
        {
            Util.NotNull(message, "message");
            var output = new byte[16];
            int n = QuelvorException.Count(Native.MAC_Bytes(output, 16, message, message.Length, key, key.Length, option),
                "MAC_Bytes");
            return Util.Take(output, n);
        }
    }

    /// <summary>PBKDF2 with HMAC-SHA-1, -SHA-224, -SHA-256, -SHA-384 or -SHA-512.</summary>
    public static class Pbkdf2
    {
        public static byte[] DeriveKey(byte[] password, byte[] salt, int count, int length,
            HashAlgorithm algorithm = HashAlgorithm.Sha256)
        {
            Util.NotNull(password, "password");
            Util.NotNull(salt, "salt");
            if (length <= 0) throw new QuelvorException(Native.BAD_PARAM_ERROR, "PBE_Kdf2", "the key length must be at least 1");
            var output = new byte[length];
            QuelvorException.Check(Native.PBE_Kdf2(output, length, password, password.Length, salt, salt.Length, count,
                (uint)algorithm), "PBE_Kdf2");
            return output;
        }

        /// <summary>The password as UTF-8.</summary>
        public static byte[] DeriveKey(string password, byte[] salt, int count, int length,
            HashAlgorithm algorithm = HashAlgorithm.Sha256)
        {
            return DeriveKey(Encoding.UTF8.GetBytes(password), salt, count, length, algorithm);
        }
    }

    /// <summary>AES-GCM with 16-, 24- or 32-byte keys. Never use an IV twice under one key.</summary>
    public static class Gcm
    {
        /// <summary>The ciphertext (as long as the plaintext), and the tag in tag.</summary>
        public static byte[] Encrypt(byte[] key, byte[] iv, byte[] plaintext, byte[] aad, out byte[] tag, int tagLength = 16)
        {
            Util.NotNull(plaintext, "plaintext");
            aad = Util.OrEmpty(aad);
            var output = new byte[plaintext.Length];
            tag = new byte[Math.Max(tagLength, 1)];
            int rc = Native.GCM_Encrypt(plaintext.Length > 0 ? output : null, output.Length, tag, tagLength, plaintext,
                plaintext.Length, key, key == null ? 0 : key.Length, iv, iv == null ? 0 : iv.Length, aad, aad.Length, 0);
            if (rc != 0) throw new QuelvorException(rc, "GCM_Encrypt");
            tag = Util.Take(tag, Math.Min(tagLength, 16));   // at most 16 bytes are written
            return output;
        }

        /// <summary>The plaintext, or a QuelvorException with DECRYPT_ERROR for a wrong tag.</summary>
        public static byte[] Decrypt(byte[] key, byte[] iv, byte[] ciphertext, byte[] tag, byte[] aad = null)
        {
            Util.NotNull(ciphertext, "ciphertext");
            Util.NotNull(tag, "tag");
            aad = Util.OrEmpty(aad);
            var output = new byte[ciphertext.Length];
            int rc = Native.GCM_Decrypt(ciphertext.Length > 0 ? output : null, output.Length, ciphertext, ciphertext.Length,
                key, key == null ? 0 : key.Length, iv, iv == null ? 0 : iv.Length, aad, aad.Length, tag, tag.Length, 0);
            if (rc != 0) throw new QuelvorException(rc, "GCM_Decrypt");
            return output;
        }
    }

    /// <summary>Key wrap: AES (RFC 3394, by the KEK's length) or Triple DES (RFC 3217).</summary>
    public static class KeyWrap
    {
        public static byte[] Wrap(byte[] keyData, byte[] kek, bool tdea = false)
        {
            return Run(true, keyData, kek, tdea);
        }

        /// <summary>QuelvorException with DECRYPT_ERROR when the data was not wrapped under this KEK.</summary>
        public static byte[] Unwrap(byte[] wrapped, byte[] kek, bool tdea = false)
        {
            return Run(false, wrapped, kek, tdea);
        }

        static byte[] Run(bool wrap, byte[] data, byte[] kek, bool tdea)
        {
            Util.NotNull(data, "data");
            Util.NotNull(kek, "kek");
            uint option = tdea ? (uint)Native.CIPHER_OPT_TDEA : kek.Length == 24 ? (uint)Native.CIPHER_OPT_AES192 :
                kek.Length == 32 ? (uint)Native.CIPHER_OPT_AES256 : (uint)Native.CIPHER_OPT_AES128;
            string name = wrap ? "CIPHER_KeyWrap" : "CIPHER_KeyUnwrap";
            int need = QuelvorException.Count(wrap ? Native.CIPHER_KeyWrap(null, 0, data, data.Length, kek, kek.Length, option)
                : Native.CIPHER_KeyUnwrap(null, 0, data, data.Length, kek, kek.Length, option), name);
            var output = new byte[need];
            int n = QuelvorException.Count(wrap ? Native.CIPHER_KeyWrap(output, need, data, data.Length, kek, kek.Length, option)
                : Native.CIPHER_KeyUnwrap(output, need, data, data.Length, kek, kek.Length, option), name);
            return Util.Take(output, n);
        }
    }

    /// <summary>The calling thread's random generator.</summary>
    public static class Rng
    {
        /// <summary>n random bytes (any n; the library is asked 64 KiB at a time).</summary>
        public static byte[] RandomBytes(int n)
        {
            if (n < 0) throw new QuelvorException(Native.BAD_PARAM_ERROR, "RNG_KeyBytes", "a negative count");
            var output = new byte[n];
            var part = new byte[Math.Min(n, 65536)];
            for (int offset = 0; offset < n; offset += part.Length)
            {
                int size = Math.Min(part.Length, n - offset);
                QuelvorException.Check(Native.RNG_KeyBytes(part, size, null, 0), "RNG_KeyBytes");
                Buffer.BlockCopy(part, 0, output, offset, size);
            }
            Wipe.Data(part);
            return output;
        }

        public static byte[] Nonce(int n)
        {
            var output = new byte[n];
            QuelvorException.Check(Native.RNG_NonceData(output, n), "RNG_NonceData");
            return output;
        }

        /// <summary>A uniform number in [lower, upper] (lower when upper &lt;= lower).</summary>
        public static int Number(int lower, int upper) { return Native.RNG_Number(lower, upper); }

        /// <summary>A key of n bytes; des: odd parity and no weak part.</summary>
        public static byte[] Key(int n, bool des = false)
        {
            var output = new byte[n];
            QuelvorException.Check(Native.RNG_KeyGenerate(output, n, null, IntPtr.Zero,
                des ? Native.RNG_OPT_DES_KEY : 0), "RNG_KeyGenerate");
            return output;
        }

        /// <summary>Reseeds the thread's generator from a seed file of 64 bytes and leaves fresh output in it.</summary>
        public static void InitializeFromSeedFile(string path)
        {
            Util.NotNull(path, "path");
            QuelvorException.Count(Native.RNG_Initialize(path, 0), "RNG_Initialize");
        }

        /// <summary>Reseeds from the seed file and rewrites it with fresh output.</summary>
        public static void UpdateSeedFile(string path)
        {
            Util.NotNull(path, "path");
            QuelvorException.Count(Native.RNG_UpdateSeedFile(path, 0), "RNG_UpdateSeedFile");
        }

        /// <summary>The FIPS 140-2 tests on 20000 fresh bits; a report when reportFile is given.</summary>
        public static bool Test(string reportFile = null)
        {
            return QuelvorException.Count(Native.RNG_Test(reportFile), "RNG_Test") == 0;
        }
    }

    /// <summary>Hex, Base64, PKCS #5/#7 padding, CRC-32 and zlib.</summary>
    public static class Encode
    {
        public static string ToHex(byte[] data)
        {
            Util.NotNull(data, "data");
            var sb = new StringBuilder(2 * data.Length + 1);
            QuelvorException.Count(Native.CNV_HexStrFromBytes(sb, 2 * data.Length, data, data.Length), "CNV_HexStrFromBytes");
            return sb.ToString();
        }

        public static byte[] FromHex(string hex)
        {
            int need = QuelvorException.Count(Native.CNV_BytesFromHexStr(null, 0, hex), "CNV_BytesFromHexStr");
            var output = new byte[need];
            return Util.Take(output, QuelvorException.Count(Native.CNV_BytesFromHexStr(output, need, hex), "CNV_BytesFromHexStr"));
        }

        public static string ToBase64(byte[] data)
        {
            Util.NotNull(data, "data");
            int size = 4 * ((data.Length + 2) / 3);
            var sb = new StringBuilder(size + 1);
            QuelvorException.Count(Native.CNV_B64StrFromBytes(sb, size, data, data.Length), "CNV_B64StrFromBytes");
            return sb.ToString();
        }

        public static byte[] FromBase64(string b64)
        {
            int need = QuelvorException.Count(Native.CNV_BytesFromB64Str(null, 0, b64), "CNV_BytesFromB64Str");
            var output = new byte[need];
            return Util.Take(output, QuelvorException.Count(Native.CNV_BytesFromB64Str(output, need, b64), "CNV_BytesFromB64Str"));
        }

        public static byte[] Pad(byte[] data, int blockLength = 16)
        {
            Util.NotNull(data, "data");
            var output = new byte[data.Length + blockLength];
            return Util.Take(output, QuelvorException.Count(Native.PAD_BytesBlock(output, output.Length, data, data.Length,
                blockLength, 0), "PAD_BytesBlock"));
        }

        public static byte[] Unpad(byte[] data, int blockLength = 16)
        {
            Util.NotNull(data, "data");
            var output = new byte[Math.Max(data.Length, 1)];
            return Util.Take(output, QuelvorException.Count(Native.PAD_UnpadBytes(output, output.Length, data, data.Length,
                blockLength, 0), "PAD_UnpadBytes"));
        }

        public static uint Crc32(byte[] data)
        {
            Util.NotNull(data, "data");
            return unchecked((uint)Native.CRC_Bytes(data, data.Length, 0));
        }

        public static byte[] Compress(byte[] data)
        {
            Util.NotNull(data, "data");
            int size = data.Length + (data.Length >> 12) + (data.Length >> 14) + (data.Length >> 25) + 13;
            var output = new byte[size];
            return Util.Take(output, QuelvorException.Count(Native.ZLIB_Deflate(output, size, data, data.Length), "ZLIB_Deflate"));
        }

        /// <summary>The uncompressed length must be known: SHORT_BUF_ERROR when it is larger.</summary>
        public static byte[] Decompress(byte[] data, int size)
        {
            Util.NotNull(data, "data");
            var output = new byte[size];
            return Util.Take(output, QuelvorException.Count(Native.ZLIB_Inflate(output, size, data, data.Length), "ZLIB_Inflate"));
        }
    }

    public static class Wipe
    {
        public static void Data(byte[] data)
        {
            if (data != null && data.Length > 0) QuelvorException.Check(Native.WIPE_Data(data, data.Length), "WIPE_Data");
        }

        public static void File(string path) { QuelvorException.Check(Native.WIPE_File(path, 0), "WIPE_File"); }
    }

    /// <summary>An object over one of the library's per-thread contexts: it works
    /// in the thread that made it only, and throws QuelvorException with
    /// INVALID_HANDLE_ERROR in any other (as after an await that resumed on
    /// another thread) before the library is called.</summary>
    public abstract class ThreadBound : IDisposable
    {
        readonly int thread = Thread.CurrentThread.ManagedThreadId;
        protected int handle;

        protected void CheckThread(string function)
        {
            if (Thread.CurrentThread.ManagedThreadId != thread)
                throw new QuelvorException(Native.INVALID_HANDLE_ERROR, function,
                    "this object belongs to the thread that made it; the library keeps its context per thread");
        }

        protected void CheckOpen(string function)
        {
            CheckThread(function);
            if (handle == 0) throw new ObjectDisposedException(GetType().Name);
        }

        public abstract void Dispose();
    }

    /// <summary>A streaming SHA-1, SHA-256 or MD5 digest (the calling thread's one
    /// context of the family: a second one in the thread ends the first).</summary>
    public sealed class HashStream : ThreadBound
    {
        readonly string family;
        readonly int size;

        public HashStream(HashAlgorithm algorithm)
        {
            switch (algorithm)
            {
                case HashAlgorithm.Sha1: family = "SHA1"; handle = Native.SHA1_Init(); break;
                case HashAlgorithm.Sha256: family = "SHA2"; handle = Native.SHA2_Init(); break;
                case HashAlgorithm.Md5: family = "MD5"; handle = Native.MD5_Init(); break;
                default: throw new ArgumentException("the library streams SHA-1, SHA-256 and MD5; use Hash.Compute");
            }
            size = Util.DigestSize(algorithm);
        }

        public void Update(byte[] data)
        {
            Util.NotNull(data, "data");
            CheckOpen(family + "_AddBytes");
            int rc = family == "SHA1" ? Native.SHA1_AddBytes(handle, data, data.Length) :
                family == "SHA2" ? Native.SHA2_AddBytes(handle, data, data.Length) : Native.MD5_AddBytes(handle, data, data.Length);
            QuelvorException.Check(rc, family + "_AddBytes");
        }

        /// <summary>The digest; the context is closed.</summary>
        public byte[] Digest()
        {
            CheckOpen(family + "_HexDigest");
            var sb = new StringBuilder(2 * size + 1);
            int rc = family == "SHA1" ? Native.SHA1_HexDigest(sb, handle) :
                family == "SHA2" ? Native.SHA2_HexDigest(sb, handle) : Native.MD5_HexDigest(sb, handle);
            QuelvorException.Check(rc, family + "_HexDigest");
            handle = 0;
            return Encode.FromHex(sb.ToString());
        }

        public override void Dispose()
        {
            if (handle == 0) return;
            CheckThread(family + "_Reset");
            if (family == "SHA1") Native.SHA1_Reset(handle);
            else if (family == "SHA2") Native.SHA2_Reset(handle);
            else Native.MD5_Reset(handle);
            handle = 0;
        }
    }

    /// <summary>A block cipher under one key: Encrypt and Decrypt whole arrays
    /// (ECB and CBC: whole blocks, see Encode.Pad), or stream with
    /// CreateEncryptor/CreateDecryptor.</summary>
    public abstract class BlockCipher
    {
        protected readonly byte[] key;
        public abstract int BlockSize { get; }
        internal abstract string Family { get; }

        protected BlockCipher(byte[] key, Func<int, bool> valid, string what)
        {
            Util.NotNull(key, "key");
            if (!valid(key.Length)) throw new QuelvorException(Native.BAD_KEY_LEN_ERROR, Family0(what), what);
            this.key = (byte[])key.Clone();
        }

        static string Family0(string what) { return what.Split(' ')[1]; }

        internal abstract int BytesMode(byte[] output, byte[] input, uint encrypt, string mode, byte[] iv);
        internal abstract int File(string output, string input, uint encrypt, string mode, byte[] iv);
        internal abstract int Init(uint encrypt, string mode, byte[] iv);
        internal abstract int Update(int handle, byte[] data);
        internal abstract int Final(int handle);
        internal abstract int InitError();

        /// <summary>The library reads a whole block of IV: a shorter array is refused here.</summary>
        internal void CheckIv(byte[] iv, string function)
        {
            if (iv != null && iv.Length != BlockSize)
                throw new QuelvorException(Native.BAD_IV_ERROR, function, "the IV is " + BlockSize + " bytes, not " + iv.Length);
        }

        byte[] Crypt(byte[] data, CipherMode mode, byte[] iv, uint encrypt)
        {
            Util.NotNull(data, "data");
            CheckIv(iv, Family + "_BytesMode");
            var output = new byte[data.Length];
            QuelvorException.Check(BytesMode(output, data, encrypt, Util.ModeName(mode), iv), Family + "_BytesMode");
            return output;
        }

        public byte[] Encrypt(byte[] data, CipherMode mode, byte[] iv = null) { return Crypt(data, mode, iv, 1); }
        public byte[] Decrypt(byte[] data, CipherMode mode, byte[] iv = null) { return Crypt(data, mode, iv, 0); }
        void CryptFile(string output, string input, CipherMode mode, byte[] iv, uint encrypt)
        {
            Util.NotNull(output, "output");
            Util.NotNull(input, "input");
            CheckIv(iv, Family + "_File");
            QuelvorException.Check(File(output, input, encrypt, Util.ModeName(mode), iv), Family + "_File");
        }

        /// <summary>Encrypts a whole file, padded in ECB and CBC; a failure leaves no output file.</summary>
        public void EncryptFile(string output, string input, CipherMode mode, byte[] iv = null) { CryptFile(output, input, mode, iv, 1); }
        /// <summary>Decrypts a whole file, removing the padding in ECB and CBC.</summary>
        public void DecryptFile(string output, string input, CipherMode mode, byte[] iv = null) { CryptFile(output, input, mode, iv, 0); }
        public CipherStream CreateEncryptor(CipherMode mode, byte[] iv = null) { return new CipherStream(this, mode, iv, 1); }
        public CipherStream CreateDecryptor(CipherMode mode, byte[] iv = null) { return new CipherStream(this, mode, iv, 0); }
    }

    /// <summary>Encryption or decryption over several calls (Init, Update, Final):
    /// each piece is transformed in place and the chain carried on; every piece
    /// but the last is whole blocks. Dispose wipes the context. It belongs to
    /// the thread that made it; a second stream of the family in that thread
    /// ends it.</summary>
    public sealed class CipherStream : ThreadBound
    {
        readonly BlockCipher cipher;

        internal CipherStream(BlockCipher cipher, CipherMode mode, byte[] iv, uint encrypt)
        {
            this.cipher = cipher;
            cipher.CheckIv(iv, cipher.Family + "_Init");
            handle = cipher.Init(encrypt, Util.ModeName(mode), iv);
            if (handle == 0) throw new QuelvorException(cipher.InitError(), cipher.Family + "_Init");
        }

        /// <summary>Transforms data in place.</summary>
        public void TransformInPlace(byte[] data)
        {
            Util.NotNull(data, "data");
            CheckOpen(cipher.Family + "_Update");
            QuelvorException.Check(cipher.Update(handle, data), cipher.Family + "_Update");
        }

        /// <summary>The transformed copy of data.</summary>
        public byte[] Update(byte[] data)
        {
            Util.NotNull(data, "data");
            var copy = (byte[])data.Clone();
            TransformInPlace(copy);
            return copy;
        }

        public override void Dispose()
        {
            if (handle == 0) return;
            CheckThread(cipher.Family + "_Final");
            int h = handle;
            handle = 0;
            QuelvorException.Check(cipher.Final(h), cipher.Family + "_Final");
        }
    }

    /// <summary>AES with a 16-, 24- or 32-byte key.</summary>
    public sealed class Aes : BlockCipher
    {
        public Aes(byte[] key) : base(key, n => n == 16 || n == 24 || n == 32, "an AES key is 16, 24 or 32 bytes") { }
        public override int BlockSize { get { return 16; } }
        internal override string Family { get { return "AES" + (8 * key.Length); } }

        internal override int BytesMode(byte[] o, byte[] i, uint e, string m, byte[] iv)
        {
            switch (key.Length)
            {
                case 16: return Native.AES128_BytesMode(o, i, i.Length, key, e, m, iv);
                case 24: return Native.AES192_BytesMode(o, i, i.Length, key, e, m, iv);
                default: return Native.AES256_BytesMode(o, i, i.Length, key, e, m, iv);
            }
        }

        internal override int File(string o, string i, uint e, string m, byte[] iv)
        {
            return key.Length == 16 ? Native.AES128_File(o, i, key, e, m, iv) : key.Length == 24 ?
                Native.AES192_File(o, i, key, e, m, iv) : Native.AES256_File(o, i, key, e, m, iv);
        }

        internal override int Init(uint e, string m, byte[] iv)
        {
            return key.Length == 16 ? Native.AES128_Init(key, e, m, iv) : key.Length == 24 ?
                Native.AES192_Init(key, e, m, iv) : Native.AES256_Init(key, e, m, iv);
        }

        internal override int Update(int h, byte[] d)
        {
            return key.Length == 16 ? Native.AES128_Update(h, d, d.Length) : key.Length == 24 ?
                Native.AES192_Update(h, d, d.Length) : Native.AES256_Update(h, d, d.Length);
        }

        internal override int Final(int h)
        {
            return key.Length == 16 ? Native.AES128_Final(h) : key.Length == 24 ? Native.AES192_Final(h) : Native.AES256_Final(h);
        }

        internal override int InitError()
        {
            return key.Length == 16 ? Native.AES128_InitError() : key.Length == 24 ? Native.AES192_InitError() :
                Native.AES256_InitError();
        }
    }

    /// <summary>DES with an 8-byte key (weak keys are accepted).</summary>
    public sealed class Des : BlockCipher
    {
        public Des(byte[] key) : base(key, n => n == 8, "a DES key is 8 bytes") { }
        public override int BlockSize { get { return 8; } }
        internal override string Family { get { return "DES"; } }
        internal override int BytesMode(byte[] o, byte[] i, uint e, string m, byte[] iv) { return Native.DES_BytesMode(o, i, i.Length, key, e, m, iv); }
        internal override int File(string o, string i, uint e, string m, byte[] iv) { return Native.DES_File(o, i, key, e, m, iv); }
        internal override int Init(uint e, string m, byte[] iv) { return Native.DES_Init(key, e, m, iv); }
        internal override int Update(int h, byte[] d) { return Native.DES_Update(h, d, d.Length); }
        internal override int Final(int h) { return Native.DES_Final(h); }
        internal override int InitError() { return Native.DES_InitError(); }
    }

    /// <summary>Triple DES with a 24-byte key K1 K2 K3 (K1 again as K3 for two keys).</summary>
    public sealed class TripleDes : BlockCipher
    {
        public TripleDes(byte[] key) : base(key, n => n == 24, "a TDEA key is 24 bytes") { }
        public override int BlockSize { get { return 8; } }
        internal override string Family { get { return "TDEA"; } }
        internal override int BytesMode(byte[] o, byte[] i, uint e, string m, byte[] iv) { return Native.TDEA_BytesMode(o, i, i.Length, key, e, m, iv); }
        internal override int File(string o, string i, uint e, string m, byte[] iv) { return Native.TDEA_File(o, i, key, e, m, iv); }
        internal override int Init(uint e, string m, byte[] iv) { return Native.TDEA_Init(key, e, m, iv); }
        internal override int Update(int h, byte[] d) { return Native.TDEA_Update(h, d, d.Length); }
        internal override int Final(int h) { return Native.TDEA_Final(h); }
        internal override int InitError() { return Native.TDEA_InitError(); }
    }

    /// <summary>Blowfish with a key of 1 to 56 bytes.</summary>
    public sealed class Blowfish : BlockCipher
    {
        public Blowfish(byte[] key) : base(key, n => n >= 1 && n <= 56, "a BLF key is 1 to 56 bytes") { }
        public override int BlockSize { get { return 8; } }
        internal override string Family { get { return "BLF"; } }
        internal override int BytesMode(byte[] o, byte[] i, uint e, string m, byte[] iv) { return Native.BLF_BytesMode(o, i, i.Length, key, key.Length, e, m, iv); }
        internal override int File(string o, string i, uint e, string m, byte[] iv) { return Native.BLF_File(o, i, key, key.Length, e, m, iv); }
        internal override int Init(uint e, string m, byte[] iv) { return Native.BLF_Init(key, key.Length, e, m, iv); }
        internal override int Update(int h, byte[] d) { return Native.BLF_Update(h, d, d.Length); }
        internal override int Final(int h) { return Native.BLF_Final(h); }
        internal override int InitError() { return Native.BLF_InitError(); }
    }
}
