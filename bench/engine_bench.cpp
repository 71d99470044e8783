// engine_bench [MiB]: encrypt and decrypt throughput of every method on one
// buffer held in memory (256 MiB unless given), fed in 1 MiB chunks as the
// batches do, with raw Crypto++ AES-ECB, hex encoder/decoder and memcpy
// measured in the same run for reference. Sealed is measured on its body alone
// (goal: 1 GB/s each way), its key derivation with the writer's parameters
// apart. Every figure is the best of a few
// runs, in GB/s (10^9 bytes of input per second), by the wall clock and by
// the CPU time of the thread (the second is the steadier figure on a machine
// shared with other work).

#include "engine/BodyTransform.h"
#include "engine/SealedFormat.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

using namespace sealer;

namespace {

using Bytes = std::vector<uint8_t>;
// Fills one buffer with pseudo-random bytes, times each operation on it through BestSeconds and
// prints the result with Report. The raw references come first, then the methods of the array and
// last Sealed, the ciphers going through StreamAll in kChunk pieces. `plain` stays untouched once
// filled, while `body` and `back` are overwritten step after step, so a decryption has to follow
// the encryption whose output it reads. Sealed also needs its header put together from that output
// before a decryptor can be made.
constexpr size_t kChunk = 1 << 20;
constexpr int kRuns = 3;

struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};

double ThreadCpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

Timing BestSeconds(const std::function<void()>& work)
{
    Timing best;
    for (int i = 0; i < kRuns; ++i) {
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // The two minima are kept apart and may come from different runs: wall times 0.30, 0.25,
        // 0.28 with cpu times 0.24, 0.26, 0.22 give 0.25 and 0.22.
        best.wall = std::min(best.wall, took.count());
        best.cpu = std::min(best.cpu, ThreadCpuSeconds() - cpuStart);
    }
    return best;
}

void Report(const char* what, size_t inputBytes, Timing t)
{
    const double bytes = static_cast<double>(inputBytes);
    // 256 MiB is 268,435,456 bytes, which in 0.25 s prints as 1.07.
    std::printf("%-24s %8.2f GB/s wall %8.2f GB/s cpu\n", what, bytes / t.wall / 1e9,
                bytes / t.cpu / 1e9);
}

using MakeTransform = std::function<std::unique_ptr<BodyTransform>()>;

// Streams `in` through a fresh transform in 1 MiB chunks into `out`.
size_t StreamAll(const MakeTransform& make, const Bytes& in, Bytes& out)
{
    // Made inside the measured work, so the setup of the transform counts in each run. `out` must
    // already have room for all the output, as its size is not checked here.
    auto t = make();
    size_t written = 0;
    for (size_t at = 0; at < in.size(); at += kChunk) {
        const size_t n = std::min(kChunk, in.size() - at);
        written += t->Update(in.data() + at, n, out.data() + written);
    }
    written += t->Finish(out.data() + written);
    // Asked once, after Finish, so that it covers the whole stream; leaving the program keeps a
    // failed run from being reported as a speed.
    if (!t->Ok()) {
        std::fprintf(stderr, "transform failed: %s\n", t->Error().c_str());
        std::exit(1);
    }
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t mib = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 256;
    const size_t size = mib << 20;
    std::printf("buffer: %zu MiB, chunks of 1 MiB, best of %d runs\n\n", mib, kRuns);

    Bytes plain(size);
    std::mt19937_64 rng(1);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t r = rng();
        std::memcpy(plain.data() + i, &r, 8);
    }
    // Hex writes two characters for each byte, hence twice the size.
    Bytes body(2 * size + 128);
    Bytes back(size + 128);

    Report("memcpy", size, BestSeconds([&] { std::memcpy(body.data(), plain.data(), size); }));
    {
        const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        CryptoPP::AES::Encryption aes(key, 16);
        Report("raw AES-128-ECB", size, BestSeconds([&] {
                   // The null pointer means no xor with a second buffer, which leaves plain ECB;
                   // the key schedule was made above, outside the timing.
                   aes.AdvancedProcessBlocks(plain.data(), nullptr, body.data(), size,
                                             CryptoPP::BlockTransformation::BT_AllowParallel);
               }));
    }
    Timing rawHexEnc, rawHexDec;
    {
        rawHexEnc = BestSeconds([&] {
            // Upper case, no grouping, no separator and no terminator: the output is exactly 2 *
            // size characters and fits the sink, which the encoder owns and deletes.
            CryptoPP::HexEncoder enc(new CryptoPP::ArraySink(body.data(), 2 * size), true, 0, "",
                                     "");
            enc.Put(plain.data(), size);
            enc.MessageEnd();
        });
        Report("raw hex encoder", size, rawHexEnc);
        rawHexDec = BestSeconds([&] {
            CryptoPP::HexDecoder dec(new CryptoPP::ArraySink(back.data(), size));
            // Reads the hex text that the encoder's last run left in `body`, so nothing may write
            // there in between.
            dec.Put(body.data(), 2 * size);
            dec.MessageEnd();
        });
        Report("raw hex decoder", 2 * size, rawHexDec);
        if (std::memcmp(back.data(), plain.data(), size) != 0)
            std::printf("raw hex round trip differs!\n");
    }
    std::printf("\n");

    const CipherMethod methods[] = {CipherMethod::Hex,       CipherMethod::Shift3,
                                    CipherMethod::Shift9,    CipherMethod::XorKey,
                                    CipherMethod::XorNotKey, CipherMethod::Aes128Cfb};
    for (CipherMethod method : methods) {
        size_t bodySize = 0;
        char label[64];
        const auto encryptor = [&] {
            return MakeBodyTransform(method, Direction::Encrypt, "Bench1234password");
        };
        const auto decryptor = [&] {
            return MakeBodyTransform(method, Direction::Decrypt, "Bench1234password");
        };
        const Timing enc = BestSeconds([&] { bodySize = StreamAll(encryptor, plain, body); });
        std::snprintf(label, sizeof label, "%s encrypt", std::string(MethodName(method)).c_str());
        Report(label, size, enc);
        // Cut to the bytes the last encryption wrote: `body` is larger and can still hold remains
        // of earlier steps.
        Bytes bodyView(body.begin(), body.begin() + static_cast<long>(bodySize));
        const Timing dec = BestSeconds([&] { StreamAll(decryptor, bodyView, back); });
        std::snprintf(label, sizeof label, "%s decrypt", std::string(MethodName(method)).c_str());
        Report(label, bodySize, dec);
        if (std::memcmp(back.data(), plain.data(), size) != 0)
            std::printf("  round trip differs!\n");
        // Raw time divided by transform time, so above 1 the transform is the faster one: 0.30 s
        // against 0.20 s gives 1.50x.
        if (method == CipherMethod::Hex)
            std::printf("  (against the raw encoder/decoder, cpu: encode %.2fx, decode %.2fx)\n",
                        rawHexEnc.cpu / enc.cpu, rawHexDec.cpu / dec.cpu);
    }

    // Sealed: one key derivation per batch, then the body.
    SealedKeyCache cache;
    const auto start = std::chrono::steady_clock::now();
    const Expected<const SealedBatchKey*> derived = cache.ForEncryption("Bench1234password");
    const std::chrono::duration<double> derivation = std::chrono::steady_clock::now() - start;
    const SealedBatchKey* batchKey = derived ? *derived : nullptr;
    if (!batchKey) {
        std::fprintf(stderr, "Sealed key derivation failed: %s\n",
                     derived.status().ReasonText().c_str());
        return 1;
    }
    std::printf("\nSealed key derivation (opslimit %u, memlimit %u KiB): %.0f ms\n",
                kSealedWriterParams.opslimit, kSealedWriterParams.memlimitKiB,
                derivation.count() * 1e3);
    size_t sealedSize = 0;
    const Timing enc = BestSeconds([&] {
        // The key is derived already, so a run pays only for making the encryptor and streaming;
        // sealedSize includes the header tail.
        sealedSize = StreamAll([&] { return MakeSealedEncryptor(*batchKey); }, plain, body);
    });
    Report("Sealed encrypt", size, enc);

    // The encryptor's output starts with bytes 30..95 of the container.
    std::array<uint8_t, kSealedHeaderSize> header{};
    const HeaderBytes front = SealedContainerHeader();
    std::copy(front.begin(), front.end(), header.begin());
    // Taken from `body` after the timing, because header and body must belong to the same run, and
    // `body` holds the last one.
    std::copy(body.begin(), body.begin() + kSealedHeaderTailSize, header.begin() + kHeaderSize);
    const Expected<SealedHeader> parsed = ParseSealedHeader(header.data(), header.size());
    if (!parsed || !SealedKeyMatches(*parsed, batchKey->key)) {
        std::fprintf(stderr, "Sealed header does not read back\n");
        return 1;
    }
    // Starts behind the header tail, since the decryptor gets the header separately as `*parsed`
    // and is fed the body alone.
    const Bytes sealedBody(body.begin() + kSealedHeaderTailSize,
                           body.begin() + static_cast<long>(sealedSize));
    const Timing dec = BestSeconds([&] {
        StreamAll([&] { return MakeSealedDecryptor(batchKey->key, *parsed); }, sealedBody, back);
    });
    Report("Sealed decrypt", sealedBody.size(), dec);
    if (std::memcmp(back.data(), plain.data(), size) != 0) std::printf("  round trip differs!\n");
    return 0;
}
