// The system's crypto (OpenSSL natively, CNG on Windows) against published test vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/Crypto.h"

namespace {

// Runs the AES-GCM, PBKDF2, HMAC, HKDF and SHA-256 functions on known inputs and compares the
// results with the published ones. The vectors are kept as hex text: one helper turns them into
// bytes for the calls, the other turns results back into text, so that a mismatch prints readably.
// The encryption test also decrypts what it has just encrypted and checks that altered data is
// refused.
std::vector<unsigned char> Hex(std::string_view s) {
  std::vector<unsigned char> out;
  // Takes two digits at a time, so "cafe" gives the bytes 0xca and 0xfe. A single digit left at
  // the end is dropped, and stoi throws on a pair that does not start with a hex digit.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
  return out;
}

// The digits are lower case because the results are compared as text with vectors written in lower
// case.
std::string ToHex(const unsigned char* p, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    // The high half of the byte comes first: 0x53 gives "5", then "3". The bytes must be unsigned,
    // or values from 0x80 up would give a negative index.
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// AES-256-GCM test cases 13 to 16 of the GCM specification (McGrew and Viega).
TEST(Crypto, AesGcmTestVectors) {
  struct Case {
    const char *key, *iv, *plain, *aad, *cipher, *tag;
  };
  const Case cases[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
       "530f8afbc74536b9a963b4f1c4cb738b"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
       "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
       "57ba637b391aafd255",
       "", "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a"
       "0abcc9f662898015ad",
       "b094dac5d93471bdec1a502270e3cc6c"},
      {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
       "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
       "57ba637b39",
       "feedfacedeadbeeffeedfacedeadbeefabaddad2",
       "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a"
       "0abcc9f662",
       "76fc6ece0f4e1768cddf8853bb2d551b"},
  };
  for (const auto& c : cases) {
    auto key = Hex(c.key), iv = Hex(c.iv), plain = Hex(c.plain), aad = Hex(c.aad);
    rt::os::AesKey k;
    // The copy does not check the room in k, so every key in the table must be 64 digits, that is
    // 32 bytes.
    std::copy(key.begin(), key.end(), k.begin());
    auto gcm = rt::os::AesGcm::Make(k);
    ASSERT_TRUE(gcm);
    // The extra byte keeps the vector from being empty when the plaintext is, so data() points at
    // real storage. It is not part of the result: the comparisons use plain.size().
    std::vector<unsigned char> out(plain.size() + 1);
    unsigned char tag[16];
    // No length goes with the iv; those in the table are all 24 digits, 12 bytes.
    ASSERT_TRUE(gcm->Seal(iv.data(), aad.data(), aad.size(), plain.data(), out.data(), plain.size(), tag));
    EXPECT_EQ(ToHex(out.data(), plain.size()), c.cipher);
    EXPECT_EQ(ToHex(tag, 16), c.tag);

    std::vector<unsigned char> back(plain.size() + 1);
    EXPECT_TRUE(gcm->Open(iv.data(), aad.data(), aad.size(), out.data(), back.data(), plain.size(), tag));
    EXPECT_EQ(ToHex(back.data(), plain.size()), c.plain);
    // One flipped bit anywhere fails the tag.
    tag[3] ^= 0x10;
    EXPECT_FALSE(gcm->Open(iv.data(), aad.data(), aad.size(), out.data(), back.data(), plain.size(), tag));
    // Puts the tag right again, so that the next refusal can only come from the changed
    // ciphertext.
    tag[3] ^= 0x10;
    // An empty plaintext has no ciphertext to alter; out[0] would be the spare byte, which Open is
    // not told about.
    if (!plain.empty()) {
      out[0] ^= 1;
      EXPECT_FALSE(gcm->Open(iv.data(), aad.data(), aad.size(), out.data(), back.data(), plain.size(), tag));
    }
  }
}

// PBKDF2-HMAC-SHA256 vectors of RFC 7914, section 11.
TEST(Crypto, Pbkdf2Sha256TestVectors) {
  struct Case {
    const char *password, *salt;
    std::uint32_t iterations;
    const char* derived;
  };
  const Case cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30b"
       "d509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d0"
       "78478f62b397f33c8d"},
  };
  for (const auto& c : cases) {
    // The 64 bytes are two SHA-256 outputs long, so the derivation has to produce and join two
    // blocks. Each expected value has 128 digits to match.
    unsigned char out[64];
    std::string salt = c.salt;
    ASSERT_TRUE(rt::os::DerivePbkdf2Sha256(c.password, reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                                           c.iterations, out, sizeof out));
    EXPECT_EQ(ToHex(out, sizeof out), c.derived);
  }
}

// HMAC-SHA256 vectors of RFC 4231 (test cases 1 and 2), and HKDF-SHA256 of RFC 5869 (test case
// 1, its first 32 bytes).
TEST(Crypto, HmacAndHkdfSha256TestVectors) {
  struct Case {
    // A vector rather than text, so that the first case can hold 20 equal bytes that are no
    // readable string.
    std::vector<unsigned char> key;
    std::string data;
    const char* mac;
  };
  const Case cases[] = {
      {std::vector<unsigned char>(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
  };
  for (const auto& c : cases) {
    unsigned char out[32];
    ASSERT_TRUE(rt::os::HmacSha256(c.key.data(), c.key.size(), c.data.data(), c.data.size(), out));
    EXPECT_EQ(ToHex(out, 32), c.mac);
  }
  // The count comes first: 22 bytes of 0x0b.
  std::string ikm(22, '\x0b');
  auto salt = Hex("000102030405060708090a0b0c");
  auto info = Hex("f0f1f2f3f4f5f6f7f8f9");
  unsigned char okm[32];
  // The info bytes are built into a string from both iterators, so its length comes from the data
  // and not from a terminator. The 32 bytes asked for are one SHA-256 output, so a single
  // expansion step fills them.
  ASSERT_TRUE(rt::os::HkdfSha256(ikm, salt.data(), salt.size(), std::string(info.begin(), info.end()), okm, 32));
  EXPECT_EQ(ToHex(okm, 32), "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf");
}

TEST(Crypto, Sha256) {
  unsigned char out[32];
  // The length 3 leaves out the literal's terminating zero, which would change the digest.
  ASSERT_TRUE(rt::os::Sha256("abc", 3, out));
  EXPECT_EQ(ToHex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
