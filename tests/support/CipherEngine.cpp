/*
 * Transforms a body one unit at a time: a byte for the shift and XOR methods, a block for Hex and
 * for AES-128 in CFB mode, with Crypto++ doing the block work. UnitBody gives a fresh engine the
 * password, cuts the input into units and joins the results. The byte methods return their result,
 * while the block methods leave it in m_outBuf, where the next block overwrites it, so it must be
 * copied out after each call. AES needs UsePaddedPassword between SetPassword and the first block.
 */
#include "support/CipherEngine.h"

#include "engine/SecureWipe.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <cstring>

using namespace sealer;

CipherEngine::~CipherEngine()
{
    Wipe();
}

void CipherEngine::Wipe()
{
    WipeString(m_strPassword);
    // With the string empty, an XOR or AES call throws std::out_of_range from at() until
    // SetPassword supplies a new password.
    m_strPassword.clear();
    WipeBytes(m_outBuf.data(), m_outBuf.size());
    m_nKeyPos = 0;
}

void CipherEngine::SetPassword(std::string_view password)
{
    // Wiped before assign(), which may change the buffer or leave the tail of a longer password
    // behind. The view must therefore not point into m_strPassword itself.
    WipeString(m_strPassword);
    m_strPassword.assign(password.data(), password.size());
    m_nKeyPos = 0;
}

void CipherEngine::UsePaddedPassword()
{
    std::string padded = PadAesPassword(m_strPassword);
    WipeString(m_strPassword);
    m_strPassword.swap(padded);
    WipeString(padded);
}

uint8_t CipherEngine::NextKeyByte()
{
    // at() keeps the bounds check: an empty password is a caller's error.
    const uint8_t key = static_cast<uint8_t>(m_strPassword.at(static_cast<size_t>(m_nKeyPos)));
    ++m_nKeyPos;
    // A password of three characters gives positions 0, 1, 2, 0: the index is back in range before
    // the next call.
    if (m_nKeyPos == static_cast<int32_t>(m_strPassword.size())) m_nKeyPos = 0;
    return key;
}

uint8_t CipherEngine::EncryptByte(CipherMethod method, uint8_t value)
{
    return ShiftOrXor(method, value, -1);
}

uint8_t CipherEngine::DecryptByte(CipherMethod method, uint8_t value)
{
    return ShiftOrXor(method, value, +1);
}

uint8_t CipherEngine::ShiftOrXor(CipherMethod method, uint8_t value, int shiftSign)
{
    switch (method) {
        case CipherMethod::Shift3:
            // The cast wraps modulo 256: 1 encrypts to 254 (1 - 3), and 254 decrypts to 257, which
            // is 1 again.
            return static_cast<uint8_t>(value + shiftSign * 3);
        case CipherMethod::Shift9:
            return static_cast<uint8_t>(value + shiftSign * 9);
        // The two XOR methods are their own inverses.
        case CipherMethod::XorKey:
            return static_cast<uint8_t>(value ^ NextKeyByte());
        case CipherMethod::XorNotKey:
            // With key 0x61, 0x41 is inverted to 0xBE and becomes 0xDF; the same steps turn 0xDF
            // into 0x20 and then back into 0x41.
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
    const size_t got = encoder.Get(m_outBuf.data(), 2 * n);
    // A full block of 100 bytes gives 200 characters, so this zero lands in the last of the 201
    // elements.
    m_outBuf[got] = 0;
}

size_t CipherEngine::HexDecryptBlock(const uint8_t* piece, int count)
{
    const size_t n = static_cast<size_t>(std::clamp(count, 0, kHexPieceSize));
    CryptoPP::HexDecoder decoder;
    decoder.Put(piece, n);
    decoder.MessageEnd();
    // The division rounds down: five characters give at most two bytes, and the odd digit is
    // dropped.
    const size_t got = decoder.Get(m_outBuf.data(), n / 2);
    m_outBuf[n / 2] = 0;
    return got;
}

namespace {

// Key: characters 0..15. Vector: characters 31, 30, ..., 16.
void DeriveKeyAndVector(const std::string& password, uint8_t key[16], uint8_t iv[16])
{
    // A password shorter than 32 characters makes at() throw. The last round takes characters 15
    // and 16, so the two halves meet without overlapping.
    for (size_t i = 0; i < 16; ++i) {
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
    // This mode object works through `aes` instead of owning a cipher, so `aes` has to outlive it.
    // CFB needs no padding, hence n bytes in and n bytes out.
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

std::vector<uint8_t> UnitBody(CipherMethod method, Direction direction, std::string_view password,
                              const std::vector<uint8_t>& input)
{
    CipherEngine engine;
    engine.SetPassword(password);
    const bool encrypt = direction == Direction::Encrypt;
    std::vector<uint8_t> out;
    switch (method) {
        case CipherMethod::Hex: {
            const size_t unit = encrypt ? kPlainBlockSize : kHexPieceSize;
            for (size_t at = 0; at < input.size(); at += unit) {
                const int n = static_cast<int>(std::min(unit, input.size() - at));
                size_t produced = 0;
                if (encrypt) {
                    engine.HexEncryptBlock(input.data() + at, n);
                    produced = 2 * static_cast<size_t>(n);
                } else {
                    engine.HexDecryptBlock(input.data() + at, n);
                    produced = static_cast<size_t>(n) / 2;
                }
                out.insert(out.end(), engine.m_outBuf.begin(),
                           engine.m_outBuf.begin() + static_cast<long>(produced));
            }
            break;
        }
        case CipherMethod::Aes128Cfb:
            // Lengthened for AES alone; the XOR methods cycle over the password as it was given.
            engine.UsePaddedPassword();
            for (size_t at = 0; at < input.size(); at += kPlainBlockSize) {
                const int n =
                    static_cast<int>(std::min<size_t>(kPlainBlockSize, input.size() - at));
                if (encrypt)
                    engine.AesEncryptBlock(input.data() + at, n);
                else
                    engine.AesDecryptBlock(input.data() + at, n);
                out.insert(out.end(), engine.m_outBuf.begin(), engine.m_outBuf.begin() + n);
            }
            break;
        default:
            for (uint8_t b : input)
                out.push_back(encrypt ? engine.EncryptByte(method, b)
                                      : engine.DecryptByte(method, b));
            break;
    }
    return out;
}
