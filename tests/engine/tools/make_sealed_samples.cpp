// make_sealed_samples DIR: writes the Sealed known-answer containers
// (plain-SIZE.enc for every sample size) into DIR.

#include "../SealedSamples.h"

#include <cstdio>
#include <fstream>

using namespace sealer;

// Exits with 2 on wrong usage and 1 at the first failure, leaving samples already written in
// place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sealed_samples DIR\n");
        return 2;
    }
    // One derivation serves every size, since the key does not depend on it.
    const Expected<SealedKey> key = SealedKey::Derive(kSamplePassword, SampleSalt(), kSampleParams);
    if (!key) {
        std::fprintf(stderr, "key derivation failed\n");
        return 1;
    }
    for (size_t size : kSampleSizes) {
        const std::string path = std::string(argv[1]) + "/" + SampleFileName(size);
        const std::vector<uint8_t> file = SampleContainer(*key, size);
        // Binary mode keeps bytes equal to a newline from being translated; the stream does not
        // create a missing DIR.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        // A failed open or write leaves the stream in a failed state, so this one test after
        // flushing covers all three steps.
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), file.size());
    }
    return 0;
}
