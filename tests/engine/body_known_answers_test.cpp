// Every case of the independently computed body table, in both directions,
// through the unit-by-unit transforms and through the streaming transforms
// fed in awkward chunk sizes.

#include "EngineTestSupport.h"

#include <nlohmann/json.hpp>

#include <fstream>

using namespace sealer;

namespace {

struct KnownBody {
    CipherMethod method;
    std::string password;
    Bytes plain;
    Bytes body;
    std::string label;
};

std::vector<KnownBody> LoadKnownBodies()
{
    std::ifstream file(std::string(SEALER_TEST_DATA_DIR) + "/body-known-answers.json");
    EXPECT_TRUE(file) << "cannot open body-known-answers.json";
    std::vector<KnownBody> out;
    if (!file) return out;
    const nlohmann::json table = nlohmann::json::parse(file);
    for (const auto& c : table.at("cases")) {
        KnownBody k;
        k.method = static_cast<CipherMethod>(c.at("method").get<int>());
        k.password = c.at("password").get<std::string>();
        k.plain = FromHex(c.at("plain_hex").get<std::string>());
        k.body = FromHex(c.at("body_hex").get<std::string>());
        k.label = c.at("name").get<std::string>() + " '" + k.password + "' " +
                  std::to_string(k.plain.size()) + " bytes";
        out.push_back(std::move(k));
    }
    return out;
}

const std::vector<std::vector<size_t>> kChunkings = {
    {},                  // all at once
    {1},                 // byte by byte
    {3, 0, 7},           // small odd sizes with an empty update in between
    {99, 1, 101},        // around the 100-byte block
    {199, 2, 200, 201},  // around the 200-character piece
};

TEST(BodyKnownAnswers, EveryCaseBothDirectionsUnitAndStreaming)
{
    const auto cases = LoadKnownBodies();
    ASSERT_GE(cases.size(), 100u);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        EXPECT_EQ(Printable(UnitBody(k.method, Direction::Encrypt, k.password, k.plain)),
                  Printable(k.body));
        EXPECT_EQ(Printable(UnitBody(k.method, Direction::Decrypt, k.password, k.body)),
                  Printable(k.plain));
        for (const auto& chunks : kChunkings) {
            EXPECT_EQ(
                Printable(StreamBody(k.method, Direction::Encrypt, k.password, k.plain, chunks)),
                Printable(k.body));
            EXPECT_EQ(
                Printable(StreamBody(k.method, Direction::Decrypt, k.password, k.body, chunks)),
                Printable(k.plain));
        }
    }
}

}  // namespace
