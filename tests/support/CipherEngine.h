#pragma once
// The reference model of the body transforms: the six methods unit by unit,
// with the state they work on (the password of the file being processed, the
// position of the next key character for the two XOR methods, and the output
// buffer of the block transforms). The streaming transforms of BodyTransform.h
// must give the same bytes at file speed; the tests and the fuzzer compare
// them with this model.

#include "engine/BodyTransform.h"
#include "engine/CipherMethod.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace sealer;

inline constexpr int kPlainBlockSize = 100;  // AES block and Hex plain block
inline constexpr int kHexPieceSize = 200;    // Hex characters of one full block

class CipherEngine {
public:
    CipherEngine() = default;
    ~CipherEngine();
    CipherEngine(const CipherEngine&) = delete;
    CipherEngine& operator=(const CipherEngine&) = delete;

    // Takes the password of the next file; the XOR cycle starts again at its
    // first character. The previous password is wiped.
    void SetPassword(std::string_view password);
    // Replaces m_strPassword by its lengthened form (before the first AES block
    // of a file). The shorter copy is wiped.
    void UsePaddedPassword();
    // Overwrites the password and the output buffer with zeros.
    void Wipe();

    // Methods Shift3..XorNotKey; any other method returns the byte unchanged.
    // The XOR methods take their key character at m_nKeyPos and move it on.
    uint8_t EncryptByte(CipherMethod method, uint8_t value);
    uint8_t DecryptByte(CipherMethod method, uint8_t value);

    // Encodes `count` (0..100) bytes into 2 * count characters in m_outBuf.
    void HexEncryptBlock(const uint8_t* block, int count);
    // Decodes `count` (0..200) characters into count / 2 bytes in m_outBuf.
    // Returns the number of bytes the decoder really gave: fewer than count / 2
    // when the piece holds characters that are not hexadecimal digits (the
    // remaining bytes of m_outBuf are then stale).
    size_t HexDecryptBlock(const uint8_t* piece, int count);

    // Transform `count` (0..100) bytes into `count` bytes in m_outBuf, each
    // block afresh from the key and vector of m_strPassword (which must already
    // be lengthened: at least 32 characters).
    void AesEncryptBlock(const uint8_t* block, int count);
    void AesDecryptBlock(const uint8_t* block, int count);

    std::string m_strPassword;
    int32_t m_nKeyPos = 0;
    // Output of the block transforms, followed by one zero byte.
    std::array<uint8_t, 2 * kPlainBlockSize + 1> m_outBuf{};

private:
    // Shifts down (shiftSign -1) or up (+1), or applies the XOR of the method.
    uint8_t ShiftOrXor(CipherMethod method, uint8_t value, int shiftSign);
    uint8_t NextKeyByte();
};

// The body the unit-by-unit transforms give, driven as the batch of old drove
// them: bytes one at a time, Hex in blocks of 100 bytes / pieces of 200
// characters, AES in blocks of 100 bytes.
std::vector<uint8_t> UnitBody(CipherMethod method, Direction direction, std::string_view password,
                              const std::vector<uint8_t>& input);
