// The Quelvor assembly's tests: each family agrees with the .NET classes or
// with published vectors, errors carry their codes, and the per-thread rule
// holds. A small runner: prints each failure and "N passed, M failed".
using System;
using System.Collections.Generic;
using System.IO;
using System.IO.Compression;
using System.Linq;
using System.Security.Cryptography;
using System.Threading;
using Quelvor;
using QHash = Quelvor.HashAlgorithm;
using QMode = Quelvor.CipherMode;

static class Tests
{
    static int passed, failed;

    static void Run(string name, Action test)
    {
        try { test(); passed++; }
        catch (Exception e) { failed++; Console.WriteLine("FAIL " + name + ": " + e.GetType().Name + ": " + e.Message); }
    }

    static void Check(bool ok, string what) { if (!ok) throw new Exception(what); }

    static void Same(byte[] want, byte[] got, string what)
    {
        if (!want.SequenceEqual(got)) throw new Exception(what + ": " + Hex(got) + ", expected " + Hex(want));
    }

    static string Hex(byte[] b) { return BitConverter.ToString(b).Replace("-", "").ToLowerInvariant(); }

    static byte[] H(string hex)
    {
        var b = new byte[hex.Length / 2];
        for (int i = 0; i < b.Length; i++) b[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
        return b;
    }

    static byte[] Pattern(int n, int seed = 1)
    {
        var b = new byte[n];
        for (int i = 0; i < n; i++) b[i] = (byte)(i * 37 + seed * 101);
        return b;
    }

    static void Throws(int code, Action call, string what)
    {
        try { call(); }
        catch (QuelvorException e)
        {
            if (e.Code != code) throw new Exception(what + ": code " + e.Code + ", expected " + code);
            if (e.Text != Library.ErrorText(code) || !e.Text.EndsWith(")") || e.Message.Length == 0)
                throw new Exception(what + ": text '" + e.Text + "' / '" + e.Message + "'");
            return;
        }
        throw new Exception(what + ": no QuelvorException");
    }

    static int[] Lengths = { 0, 1, 55, 56, 63, 64, 65, 127, 128, 129, 1000, 70000 };

    static void Digests()
    {
        var refs = new Dictionary<QHash, Func<System.Security.Cryptography.HashAlgorithm>> {
            { QHash.Sha1, () => SHA1.Create() }, { QHash.Sha256, () => SHA256.Create() },
            { QHash.Sha384, () => SHA384.Create() }, { QHash.Sha512, () => SHA512.Create() },
            { QHash.Md5, () => MD5.Create() } };
        foreach (var r in refs)
            foreach (int n in Lengths)
                Same(r.Value().ComputeHash(Pattern(n)), Hash.Compute(Pattern(n), r.Key), r.Key + " of " + n);
        var abc = System.Text.Encoding.ASCII.GetBytes("abc");
        Same(H("da853b0d3f88d99b30283a69e6ded6bb"), Hash.Compute(abc, QHash.Md2), "MD2");
        Same(H("8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"), Hash.Compute(abc, QHash.Ripemd160), "RIPEMD-160");
        Same(H("23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"), Hash.Compute(abc, QHash.Sha224), "SHA-224");
    }

    static void HashStreams()
    {
        var data = Pattern(300);
        foreach (var a in new[] { QHash.Sha1, QHash.Sha256, QHash.Md5 })
            foreach (int split in new[] { 0, 1, 64, 65, 300 })
                using (var s = new HashStream(a))
                {
                    s.Update(data.Take(split).ToArray());
                    s.Update(data.Skip(split).ToArray());
                    Same(Hash.Compute(data, a), s.Digest(), a + " split at " + split);
                }
        var first = new HashStream(QHash.Sha256);
        using (var second = new HashStream(QHash.Sha256))
        {
            Throws(Native.INVALID_HANDLE_ERROR, () => first.Update(data), "a second stream ends the first");
            second.Update(data);
            Same(Hash.Compute(data), second.Digest(), "the second");
        }
    }

    static void Macs()
    {
        foreach (int k in new[] { 0, 1, 20, 64, 65, 200 })
            foreach (int n in new[] { 0, 1, 100, 5000 })
            {
                var key = Pattern(k, 3);
                var m = Pattern(n);
                Same(new HMACSHA1(key).ComputeHash(m), Hmac.Compute(key, m, QHash.Sha1), "HMAC-SHA-1");
                Same(new HMACSHA256(key).ComputeHash(m), Hmac.Compute(key, m), "HMAC-SHA-256");
                Same(new HMACSHA384(key).ComputeHash(m), Hmac.Compute(key, m, QHash.Sha384), "HMAC-SHA-384");
                Same(new HMACSHA512(key).ComputeHash(m), Hmac.Compute(key, m, QHash.Sha512), "HMAC-SHA-512");
                Same(new HMACMD5(key).ComputeHash(m), Hmac.Compute(key, m, QHash.Md5), "HMAC-MD5");
            }
        // RFC 4493, example 2; Triple DES as the cryptography package computes it.
        Same(H("070a16b46b4d4144f79bdd9dd04a287c"), Cmac.ComputeAes(H("2b7e151628aed2a6abf7158809cf4f3c"),
            H("6bc1bee22e409f96e93d7e117393172a")), "CMAC-AES-128");
        var tkey = H("8aa83bf8cbda10620bc1bf19fbb6cd58bc313d4a371ca8b5");
        Same(H("b7a688e122ffaf95"), Cmac.ComputeTdea(tkey, new byte[0]), "CMAC-TDEA, empty");
        Same(H("8e8f293136283797"), Cmac.ComputeTdea(tkey, H("6bc1bee22e409f96")), "CMAC-TDEA, one block");
        Throws(Native.BAD_KEY_LEN_ERROR, () => Cmac.ComputeAes(new byte[15], new byte[1]), "CMAC key length");
    }

    static void Kdf()
    {
        var pw = System.Text.Encoding.ASCII.GetBytes("password");
        var salt = System.Text.Encoding.ASCII.GetBytes("salt");
        var salt8 = System.Text.Encoding.ASCII.GetBytes("saltSALTsalt");   // .NET wants 8 bytes or more
        foreach (int count in new[] { 1, 2, 4096 })
            Same(new Rfc2898DeriveBytes(pw, salt8, count).GetBytes(45), Pbkdf2.DeriveKey(pw, salt8, count, 45, QHash.Sha1),
                "PBKDF2-SHA-1, count " + count);
        Same(H("0c60c80f961f0e71f3a9b524af6012062fe037a6"), Pbkdf2.DeriveKey(pw, salt, 1, 20, QHash.Sha1), "RFC 6070");
        Same(H("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"),
            Pbkdf2.DeriveKey("password", salt, 1, 32), "PBKDF2-SHA-256");
        Throws(Native.BAD_PARAM_ERROR, () => Pbkdf2.DeriveKey(pw, salt, 1, 16, QHash.Md5), "PBKDF2 with MD5");
    }

    static SymmetricAlgorithm Reference(BlockCipher c, byte[] key)
    {
        SymmetricAlgorithm a = c is Quelvor.Aes ? (SymmetricAlgorithm)new AesManaged() :
            c is Des ? (SymmetricAlgorithm)new DESCryptoServiceProvider() : new TripleDESCryptoServiceProvider();
        a.Padding = PaddingMode.None;
        return a;
    }

    static void Ciphers()
    {
        var cases = new List<Tuple<BlockCipher, byte[]>> {
            Tuple.Create((BlockCipher)new Quelvor.Aes(Pattern(16, 2)), Pattern(16, 2)),
            Tuple.Create((BlockCipher)new Quelvor.Aes(Pattern(24, 2)), Pattern(24, 2)),
            Tuple.Create((BlockCipher)new Quelvor.Aes(Pattern(32, 2)), Pattern(32, 2)),
            Tuple.Create((BlockCipher)new Des(H("133457799bbcdff1")), H("133457799bbcdff1")),
            Tuple.Create((BlockCipher)new TripleDes(H("0123456789abcdef23456789abcdef01456789abcdef0123")),
                H("0123456789abcdef23456789abcdef01456789abcdef0123")) };
        foreach (var c in cases)
        {
            var cipher = c.Item1;
            int b = cipher.BlockSize;
            var iv = Pattern(b, 5);
            var plain = Pattern(8 * b);
            foreach (var mode in new[] { QMode.Ecb, QMode.Cbc })
            {
                var r = Reference(cipher, c.Item2);
                r.Key = c.Item2;
                r.Mode = mode == QMode.Ecb ? System.Security.Cryptography.CipherMode.ECB : System.Security.Cryptography.CipherMode.CBC;
                r.IV = iv;
                var want = r.CreateEncryptor().TransformFinalBlock(plain, 0, plain.Length);
                Same(want, cipher.Encrypt(plain, mode, mode == QMode.Ecb ? null : iv), cipher.GetType().Name + " " + mode);
            }
            foreach (QMode mode in Enum.GetValues(typeof(QMode)))
            {
                var v = mode == QMode.Ecb ? null : iv;
                var data = mode == QMode.Ecb || mode == QMode.Cbc ? plain : Pattern(8 * b + 3);
                var ct = cipher.Encrypt(data, mode, v);
                Same(data, cipher.Decrypt(ct, mode, v), cipher.GetType().Name + " " + mode + " back");
                using (var s = cipher.CreateEncryptor(mode, v))
                {
                    var first = s.Update(data.Take(2 * b).ToArray());
                    var rest = s.Update(data.Skip(2 * b).ToArray());
                    Same(ct, first.Concat(rest).ToArray(), cipher.GetType().Name + " " + mode + " stream");
                }
            }
        }
        // Blowfish: Eric Young's vectors.
        Same(H("4ef997456198dd78"), new Blowfish(new byte[8]).Encrypt(new byte[8], QMode.Ecb), "Blowfish zero");
        Same(H("6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc"),
            new Blowfish(H("0123456789abcdeff0e1d2c3b4a59687")).Encrypt(
                H("37363534333231204e6f77206973207468652074696d6520666f722000000000"), QMode.Cbc,
                H("fedcba9876543210")), "Blowfish CBC");
        var bf = new Blowfish(Pattern(10));
        var bt = bf.Encrypt(Pattern(21), QMode.Ctr, Pattern(8));
        Same(Pattern(21), bf.Decrypt(bt, QMode.Ctr, Pattern(8)), "Blowfish CTR back");

        Throws(Native.BAD_KEY_LEN_ERROR, () => new Quelvor.Aes(new byte[15]), "AES key length");
        Throws(Native.BAD_KEY_LEN_ERROR, () => new Blowfish(new byte[57]), "Blowfish key length");
        Throws(Native.BAD_LENGTH_ERROR, () => new Quelvor.Aes(new byte[16]).Encrypt(new byte[17], QMode.Ecb), "ECB length");
        Throws(Native.BAD_IV_ERROR, () => new Quelvor.Aes(new byte[16]).Encrypt(new byte[16], QMode.Cbc), "CBC without IV");
        Throws(Native.BAD_IV_ERROR, () => new Des(new byte[8]).CreateEncryptor(QMode.Ofb), "stream without IV");
        Throws(Native.BAD_IV_ERROR, () => new Quelvor.Aes(new byte[16]).Encrypt(new byte[16], QMode.Cbc, new byte[8]), "a short IV");
        Throws(Native.BAD_IV_ERROR, () => new TripleDes(new byte[24]).CreateDecryptor(QMode.Cfb, new byte[7]), "a short stream IV");
    }

    static void Threads()
    {
        // As after an await that resumed on another thread.
        var stream = new Quelvor.Aes(new byte[16]).CreateEncryptor(QMode.Ctr, new byte[16]);
        var hash = new HashStream(QHash.Sha1);
        var errors = new List<int>();
        var t = new Thread(() => {
            foreach (Action a in new Action[] { () => stream.Update(new byte[16]), () => hash.Update(new byte[1]),
                                                () => stream.Dispose() })
                try { a(); } catch (QuelvorException e) { errors.Add(e.Code); }
        });
        t.Start();
        t.Join();
        Check(errors.Count == 3 && errors.All(c => c == Native.INVALID_HANDLE_ERROR), "other thread: " + string.Join(",", errors));
        Same(new Quelvor.Aes(new byte[16]).Encrypt(new byte[16], QMode.Ctr, new byte[16]), stream.Update(new byte[16]),
            "the stream is untouched");
        stream.Dispose();
        Check(stream.GetType() != null, "");
        bool disposed = false;
        try { stream.Update(new byte[16]); } catch (ObjectDisposedException) { disposed = true; }
        Check(disposed, "a disposed stream");
        hash.Dispose();
        // An AES-256 stream ends an AES-128 one of the thread: the AES families share one context.
        var a128 = new Quelvor.Aes(new byte[16]).CreateEncryptor(QMode.Ecb);
        using (new Quelvor.Aes(new byte[32]).CreateEncryptor(QMode.Ecb))
            Throws(Native.INVALID_HANDLE_ERROR, () => a128.Update(new byte[16]), "AES context shared");
        var outs = new byte[4][];
        var ts = Enumerable.Range(0, 4).Select(i => new Thread(() => outs[i] = Rng.RandomBytes(32))).ToArray();
        foreach (var x in ts) x.Start();
        foreach (var x in ts) x.Join();
        Check(outs.Select(Hex).Distinct().Count() == 4, "each thread's generator");
    }

    static void GcmCases()
    {
        // Test cases 2 and 4 of the GCM paper (McGrew and Viega).
        byte[] tag;
        var ct = Gcm.Encrypt(new byte[16], new byte[12], new byte[16], null, out tag);
        Same(H("0388dace60b6a392f328c2b971b2fe78"), ct, "GCM case 2");
        Same(H("ab6e47d42cec13bdf53a67b21257bddf"), tag, "GCM case 2 tag");
        var key = H("feffe9928665731c6d6a8f9467308308");
        var iv = H("cafebabefacedbaddecaf888");
        var pt = H("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
        var aad = H("feedfacedeadbeeffeedfacedeadbeefabaddad2");
        ct = Gcm.Encrypt(key, iv, pt, aad, out tag);
        Same(H("42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091"), ct, "GCM case 4");
        Same(H("5bc94fbc3221a5db94fae95ae7121a47"), tag, "GCM case 4 tag");
        Same(pt, Gcm.Decrypt(key, iv, ct, tag, aad), "GCM case 4 back");
        var bad = (byte[])tag.Clone();
        bad[15] ^= 1;
        Throws(Native.DECRYPT_ERROR, () => Gcm.Decrypt(key, iv, ct, bad, aad), "a changed tag");
        Throws(Native.DECRYPT_ERROR, () => Gcm.Decrypt(key, iv, ct, tag, null), "missing AAD");
        var changed = (byte[])ct.Clone();
        changed[0] ^= 0x80;
        Throws(Native.DECRYPT_ERROR, () => Gcm.Decrypt(key, iv, changed, tag, aad), "a changed ciphertext");
        Throws(Native.BAD_KEY_LEN_ERROR, () => Gcm.Encrypt(new byte[20], iv, pt, null, out tag), "GCM key length");
    }

    static void KeyWrapCases()
    {
        // RFC 3394, 4.1 and 4.6.
        var kek = H("000102030405060708090a0b0c0d0e0f");
        var data = H("00112233445566778899aabbccddeeff");
        var wrapped = KeyWrap.Wrap(data, kek);
        Same(H("1fa68b0a8112b447aef34bd8fb5a7b829d3e862371d2cfe5"), wrapped, "RFC 3394 4.1");
        Same(data, KeyWrap.Unwrap(wrapped, kek), "unwrapped");
        var kek256 = H("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
        var data256 = H("00112233445566778899aabbccddeeff000102030405060708090a0b0c0d0e0f");
        Same(H("28c9f404c4b810f4cbccb35cfb87f8263f5786e2d80ed326cbc7f0e71a99f43bfb988b9b7a02dd21"),
            KeyWrap.Wrap(data256, kek256), "RFC 3394 4.6");
        wrapped[3] ^= 1;
        Throws(Native.DECRYPT_ERROR, () => KeyWrap.Unwrap(wrapped, kek), "a changed wrap");
        var tkek = Pattern(24);
        var w1 = KeyWrap.Wrap(Pattern(24, 9), tkek, true);
        var w2 = KeyWrap.Wrap(Pattern(24, 9), tkek, true);
        Check(w1.Length == 40 && !w1.SequenceEqual(w2), "Triple DES wraps differ");
        Same(Pattern(24, 9), KeyWrap.Unwrap(w2, tkek, true), "Triple DES unwrapped");
        Throws(Native.BAD_LENGTH_ERROR, () => KeyWrap.Wrap(new byte[20], kek), "wrap length");
    }

    static void RandomAndEncodings()
    {
        Check(Rng.RandomBytes(200000).Length == 200000, "a long request");
        Check(!Rng.RandomBytes(32).SequenceEqual(Rng.RandomBytes(32)), "two draws");
        var seen = new HashSet<int>();
        for (int i = 0; i < 500; i++) seen.Add(Rng.Number(-3, 3));
        Check(seen.Count == 7 && seen.Min() == -3 && seen.Max() == 3, "numbers in range");
        Check(Rng.Key(24, true).All(x => (Convert.ToString(x, 2).Count(ch => ch == '1') & 1) == 1), "DES parity");
        Check(Rng.Test(), "the statistical tests");
        foreach (int n in new[] { 0, 1, 2, 3, 57 })
        {
            var d = Pattern(n);
            Check(Encode.ToHex(d) == Hex(d).ToUpperInvariant(), "hex");
            Same(d, Encode.FromHex(Encode.ToHex(d)), "hex back");
            Check(Encode.ToBase64(d) == Convert.ToBase64String(d), "Base64");
            Same(d, Encode.FromBase64(Convert.ToBase64String(d)), "Base64 back");
            Same(d, Encode.Unpad(Encode.Pad(d, 8), 8), "padding");
        }
        Same(H("68656c6c6f030303"), Encode.Pad(System.Text.Encoding.ASCII.GetBytes("hello"), 8), "PKCS #5");
        Throws(Native.DECRYPT_ERROR, () => Encode.Unpad(new byte[16]), "not padding");
        Check(Encode.Crc32(System.Text.Encoding.ASCII.GetBytes("123456789")) == 0xCBF43926u, "CRC-32");
        var text = Pattern(100000).Select(x => (byte)(x % 7)).ToArray();
        var packed = Encode.Compress(text);
        Check(packed.Length < text.Length / 4 && packed[0] == 0x78, "zlib format");
        using (var z = new DeflateStream(new MemoryStream(packed, 2, packed.Length - 6), CompressionMode.Decompress))
        {
            var back = new MemoryStream();
            z.CopyTo(back);
            Same(text, back.ToArray(), ".NET reads the zlib data");
        }
        Same(text, Encode.Decompress(packed, text.Length), "zlib back");
        Throws(Native.SHORT_BUF_ERROR, () => Encode.Decompress(packed, text.Length - 1), "the length must be known");
        var secret = Pattern(16);
        Wipe.Data(secret);
        Check(secret.All(x => x == 0), "wiped");
    }

    static void Files()
    {
        string dir = Path.Combine(Path.GetTempPath(), "quelvor-dotnet-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(dir);
        try
        {
            string plain = Path.Combine(dir, "plain"), enc = Path.Combine(dir, "enc"), dec = Path.Combine(dir, "dec");
            File.WriteAllBytes(plain, Pattern(5000));
            Same(SHA512.Create().ComputeHash(Pattern(5000)), HashFile.Compute(plain, QHash.Sha512), "the digest of a file");
            foreach (BlockCipher c in new BlockCipher[] { new Quelvor.Aes(Pattern(32)), new TripleDes(Pattern(24)), new Blowfish(Pattern(9)) })
            {
                var iv = Pattern(c.BlockSize, 4);
                c.EncryptFile(enc, plain, QMode.Cbc, iv);
                Same(c.Encrypt(Encode.Pad(Pattern(5000), c.BlockSize), QMode.Cbc, iv), File.ReadAllBytes(enc), c.GetType().Name + " file");
                c.DecryptFile(dec, enc, QMode.Cbc, iv);
                Same(Pattern(5000), File.ReadAllBytes(dec), c.GetType().Name + " file back");
                Throws(Native.OPEN_ERROR, () => c.EncryptFile(enc, Path.Combine(dir, "missing"), QMode.Cbc, iv), "a missing file");
            }
            string seed = Path.Combine(dir, "seed");
            File.WriteAllBytes(seed, Pattern(64));
            Rng.InitializeFromSeedFile(seed);
            Rng.UpdateSeedFile(seed);
            var after = File.ReadAllBytes(seed);
            Check(after.Length == 64 && !after.SequenceEqual(Pattern(64)), "the seed file rewritten");
            File.WriteAllBytes(seed, new byte[10]);
            Throws(Native.PRNG_ERR_FILE_READ, () => Rng.InitializeFromSeedFile(seed), "a short seed file");
            string report = Path.Combine(dir, "report.txt");
            Check(Rng.Test(report) && new FileInfo(report).Length > 5000, "the test report");
        }
        finally { Directory.Delete(dir, true); }
    }

    static int Main()
    {
        Run("library", () => { Check(Library.SelfTest(), "self-tests"); Check(Library.Version == "4.4.0" || Library.VersionNumber / 100 == 4, "version"); });
        Run("digests", Digests);
        Run("hash streams", HashStreams);
        Run("MACs", Macs);
        Run("PBKDF2", Kdf);
        Run("ciphers", Ciphers);
        Run("threads", Threads);
        Run("GCM", GcmCases);
        Run("key wrap", KeyWrapCases);
        Run("random, encodings", RandomAndEncodings);
        Run("files", Files);
        Console.WriteLine(passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
