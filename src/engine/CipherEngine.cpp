/*
 * Holds a password and transforms data with it, either one byte at a time (shifts and XOR) or one
 * block at a time (hex and AES). The byte methods return their result, while the block methods
 * leave theirs in the shared m_outBuf, which the next block call overwrites. The XOR methods also
 * share a position in the password that moves with each byte, so both directions must start from
 * the same position. The AES methods need at least 32 password characters, which UsePaddedPassword
 * provides for a shorter, non-empty password.
 */
#include "engine/CipherEngine.h"

#include "engine/SecureWipe.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <cstring>

std::string PadAesPassword(std::string_view password)
{
    if (password.size() >= kMinAesPasswordSize || password.empty()) return std::string(password);
    std::string padded;
    // With a minimum of 32, a password of 6 characters gives 32 / 6 + 1 = 6 repeats, 36
    // characters. Whole repeats leave the repeating key of the XOR methods unchanged.
    const size_t times = kMinAesPasswordSize / password.size() + 1;  // smallest k with k * n > 32
    padded.reserve(times * password.size());
    for (size_t i = 0; i < times; ++i) padded.append(password);
    return padded;
}

CipherEngine::~CipherEngine()
{
    Wipe();
}

void CipherEngine::Wipe()
{
    // The wipe comes before clear(), which by itself only sets the length and leaves the
    // characters in memory.
    WipeString(m_strPassword);
    m_strPassword.clear();
    WipeBytes(m_outBuf.data(), m_outBuf.size());
    m_nKeyPos = 0;
}

void CipherEngine::SetPassword(std::string_view password)
{
    WipeString(m_strPassword);
    m_strPassword.assign(password.data(), password.size());
    // Decryption must begin at the same password character as encryption did, so a new password
    // starts over.
    m_nKeyPos = 0;
}

void CipherEngine::UsePaddedPassword()
{
    std::string padded = PadAesPassword(m_strPassword);
    WipeString(m_strPassword);
    m_strPassword.swap(padded);
    // After the swap this holds the former password's storage.
    WipeString(padded);
}

uint8_t CipherEngine::NextKeyByte()
{
    // at() keeps the bounds check: an empty password is a caller's error.
    const uint8_t key = static_cast<uint8_t>(m_strPassword.at(static_cast<size_t>(m_nKeyPos)));
    ++m_nKeyPos;
    // Keeps the position below the password's length: "abc" yields a, b, c, a and so on.
    if (m_nKeyPos == static_cast<int32_t>(m_strPassword.size())) m_nKeyPos = 0;
    return key;
}

uint8_t CipherEngine::EncryptByte(CipherMethod method, uint8_t value)
{
    switch (method) {
        case CipherMethod::Shift3:
            // Wraps modulo 256: 1 becomes 254, and DecryptByte turns 254 + 3 = 257 back into 1.
            return static_cast<uint8_t>(value - 3);
        case CipherMethod::Shift9:
            return static_cast<uint8_t>(value - 9);
        case CipherMethod::XorKey:
            return static_cast<uint8_t>(value ^ NextKeyByte());
        case CipherMethod::XorNotKey:
            return static_cast<uint8_t>(NextKeyByte() ^ static_cast<uint8_t>(~value));
        default:
            return value;
    }
}

uint8_t CipherEngine::DecryptByte(CipherMethod method, uint8_t value)
{
    switch (method) {
        case CipherMethod::Shift3:
            return static_cast<uint8_t>(value + 3);
        case CipherMethod::Shift9:
            return static_cast<uint8_t>(value + 9);
        case CipherMethod::XorKey:
            return static_cast<uint8_t>(value ^ NextKeyByte());
        case CipherMethod::XorNotKey:
            // Same formula as in EncryptByte, because it undoes itself: with key 0x61, 0x41
            // becomes 0xDF and 0xDF becomes 0x41.
            return static_cast<uint8_t>(NextKeyByte() ^ static_cast<uint8_t>(~value));
        default:
            return value;
    }
}

void CipherEngine::HexEncryptBlock(const uint8_t* block, int count)
{
    const size_t n = static_cast<size_t>(std::clamp(count, 0, kPlainBlockSize));
    CryptoPP::HexEncoder encoder(nullptr, true, 0, "", "");
    encoder.Put(block, n);
    encoder.MessageEnd();
    // Two digits for each byte, so m_outBuf must hold 2 * n characters and the closing zero.
    const size_t got = encoder.Get(m_outBuf.data(), 2 * n);
    m_outBuf[got] = 0;
}

size_t CipherEngine::HexDecryptBlock(const uint8_t* piece, int count)
{
    const size_t n = static_cast<size_t>(std::clamp(count, 0, kHexPieceSize));
    CryptoPP::HexDecoder decoder;
    decoder.Put(piece, n);
    decoder.MessageEnd();
    // The decoder skips characters that are no hex digits, so fewer than n / 2 bytes may come out;
    // the return value tells how many.
    const size_t got = decoder.Get(m_outBuf.data(), n / 2);
    m_outBuf[n / 2] = 0;
    return got;
}

namespace {

// Key: characters 0..15. Vector: characters 31, 30, ..., 16.
void DeriveKeyAndVector(const std::string& password, uint8_t key[16], uint8_t iv[16])
{
    for (size_t i = 0; i < 16; ++i) {
        // at() throws when the password has fewer than 32 characters.
        key[i] = static_cast<uint8_t>(password.at(i));
        iv[i] = static_cast<uint8_t>(password.at(31 - i));
    }
}

}  // namespace

void CipherEngine::AesEncryptBlock(const uint8_t* block, int count)
{
    const size_t n = static_cast<size_t>(std::clamp(count, 0, kPlainBlockSize));
    CryptoPP::SecByteBlock key(16), iv(16);
    DeriveKeyAndVector(m_strPassword, key, iv);
    CryptoPP::AES::Encryption aes(key, key.size());
    // Each call starts again from the same vector, so decryption must cut the data at the same
    // block boundaries. CFB needs no padding: n bytes in, n bytes out.
    CryptoPP::CFB_Mode_ExternalCipher::Encryption cfb(aes, iv, 16);
    cfb.ProcessData(m_outBuf.data(), block, n);
    m_outBuf[n] = 0;
}

void CipherEngine::AesDecryptBlock(const uint8_t* block, int count)
{
    const size_t n = static_cast<size_t>(std::clamp(count, 0, kPlainBlockSize));
    CryptoPP::SecByteBlock key(16), iv(16);
    DeriveKeyAndVector(m_strPassword, key, iv);
    CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cfb(key, key.size(), iv, 16);
    cfb.ProcessData(m_outBuf.data(), block, n);
    m_outBuf[n] = 0;
}
