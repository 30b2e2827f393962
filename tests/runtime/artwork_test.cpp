// Artwork that must not take the loader down: symbols that contain themselves, deep
// nesting, huge files. Each is refused whole with one message, quickly and in little memory.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runtime/log.hpp"
#include "tests/runtime/art_helpers.hpp"

using namespace rt;
using rt::test::Harness;

namespace {

std::string parseError(const std::string& json) {
  std::string err;
  auto defs = parseArtwork(json, "bad.json", "p", nullptr, err);
  EXPECT_FALSE(defs) << json.substr(0, 200);
  return err;
}

// A chain of `n` symbols S0 -> S1 -> ... each placing the next (`copies` times) on `frame`.
std::string chain(int n, int copies = 1, const std::string& lastPlaces = "") {
  std::string j = R"({"symbols":{)";
  for (int i = 0; i < n; ++i) {
    if (i) j += ",";
    j += "\"S" + std::to_string(i) + "\":{\"frames\":2,\"layers\":[[";
    std::string next = i + 1 < n ? "S" + std::to_string(i + 1) : lastPlaces;
    for (int c = 0; !next.empty() && c < copies; ++c)
      j += std::string(c ? "," : "") + R"({"symbol":")" + next + "\"}";
    j += "]]}";
  }
  return j + "}}";
}

std::string nestedParts(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += R"({"parts":[)";
    close += "]}";
  }
  return R"({"symbols":{"A":{"layers":[[{"shape":[{"fill":"#FF0000","parts":[)" + open +
         R"({"rect":[0,0,1,1]})" + close + "]}]}]]}}}";
}

}  // namespace

TEST(ArtworkCycles, ASymbolThatContainsItselfIsRefusedNamingTheCycle) {
  struct Case {
    const char* what;
    std::string json;
    const char* expect;
  };
  const Case cases[] = {
      {"directly", R"({"symbols":{"A":{"layers":[[{"symbol":"A"}]]}}})",
       R"(symbol "A": the symbol contains itself: A -> A)"},
      {"through two others", chain(3, 1, "S0"), "the symbol contains itself: S0 -> S1 -> S2 -> S0"},
      {"on a later frame only",
       R"({"symbols":{"A":{"frames":3,"layers":[[{"frames":3,"symbol":"B"}]]},
                      "B":{"layers":[[{"shape":[{"rect":[0,0,1,1]}]}],[{"symbol":"A"}]]}}})",
       "the symbol contains itself: A -> B -> A"},
      {"reached from an innocent symbol",
       R"({"symbols":{"Top":{"layers":[[{"symbol":"X"}]]},"X":{"layers":[[{"symbol":"Y"}]]},
                      "Y":{"layers":[[{"symbol":"X"}]]}}})",
       "the symbol contains itself: X -> Y -> X"},
  };
  for (const auto& c : cases) {
    std::string err = parseError(c.json);
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(err.rfind("bad.json: ", 0), 0u) << err;
  }
  // Shared children are no cycle: a diamond, and a symbol placed twice.
  std::string err;
  EXPECT_TRUE(parseArtwork(R"({"symbols":{"A":{"layers":[[{"symbol":"B"},{"symbol":"C"}]]},
      "B":{"layers":[[{"symbol":"D"},{"symbol":"D"}]]},"C":{"layers":[[{"symbol":"D"}]]},"D":{}}})",
                           "ok.json", "p", nullptr, err))
      << err;
}

TEST(ArtworkCycles, SymbolsOfTwoPackagesPlacingEachOtherAreBuiltOnce) {
  Harness h;
  // Each file is sound on its own; together A and B contain each other.
  rt::test::registerArt(h, R"({"symbols":{"A":{"layers":[[{"symbol":"B","name":"b"}]]}}})", "one");
  rt::test::registerArt(h, R"({"symbols":{"B":{"layers":[[{"symbol":"A","name":"a"}]]}}})", "two");
  h.clearLog();
  auto a = rt::test::onStage(h, "A");
  ASSERT_TRUE(a);
  auto b = a->findAs<Clip>("b");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->getChildByName("a"));  // the A inside B is refused, not built forever
  bool said = false;
  for (auto& l : h.logLines()) said |= l.find("would contain itself") != std::string::npos;
  EXPECT_TRUE(said);
  h.frames(3);  // and the tree plays on
}

TEST(ArtworkCaps, DeepOrHugeFilesAreRefusedQuicklyWithOneMessage) {
  struct Case {
    const char* what;
    std::string json;
    const char* expect;
  };
  std::string big = R"({"symbols":{"A":{"layers":[[{"text":")" + std::string(17u << 20, 'x') +
                    R"("}]]}}})";
  const Case cases[] = {
      {"parts past the cap", nestedParts(17), "parts nest deeper than 16 levels"},
      // These two overflowed the stack; the second also built gigabytes of field text.
      {"8,000 levels of parts", nestedParts(8000), "nested deeper than 64 levels"},
      {"60,000 levels of parts", nestedParts(60000), "nested deeper than 64 levels"},
      {"60,000 levels of plain lists", std::string(60000, '[') + std::string(60000, ']'),
       "nested deeper than 64 levels"},
      {"a chain of 40 symbols", chain(40), "symbols nest deeper than 32 levels"},
      {"each symbol placing the next twice, 30 deep", chain(30, 2),
       "an instance would build more than 200000 objects"},
      {"a file over the size cap", big, "the file is larger than 16 MiB"},
      // One word of a million letters took minutes to lay out.
      {"a text past the cap", R"({"symbols":{"A":{"layers":[[{"text":")" + std::string(1000000, 'x') +
                                  R"("}]]}}})", "a text longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    auto t0 = std::chrono::steady_clock::now();
    std::string err = parseError(c.json);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - t0).count();
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err.substr(0, 300);
    EXPECT_LT(err.size(), 400u) << c.what;  // one short message, not a field path per level
    EXPECT_LT(ms, 5000) << c.what;
  }
  // Just inside the caps, all is well, and brackets inside texts are no nesting.
  std::string err;
  EXPECT_TRUE(parseArtwork(nestedParts(15), "ok.json", "p", nullptr, err)) << err;
  EXPECT_TRUE(parseArtwork(chain(32), "ok.json", "p", nullptr, err)) << err;
  std::string brackets = R"({"symbols":{"A":{"layers":[[{"text":")" + std::string(200, '[') +
                         R"(\"{{"}]]}}})";
  EXPECT_TRUE(parseArtwork(brackets, "ok.json", "p", nullptr, err)) << err;
  std::string longest = R"({"symbols":{"A":{"layers":[[{"text":")" + std::string(4096, 'x') + R"("}]]}}})";
  EXPECT_TRUE(parseArtwork(longest, "ok.json", "p", nullptr, err)) << err;
}

TEST(ArtworkCaps, DeepFieldsAreNamedInFullAndBadNumbersRefused) {
  const std::pair<std::string, const char*> cases[] = {
      {R"({"symbols":{"A":{"layers":[[],[{"shape":[{"fill":"#FF0000","parts":[{"rect":[0,0,1,1]},
          {"parts":[{"circle":[0,0]}]}]}]}]]}}})",
       R"(field "layers[1][0].shape[0].parts[1].parts[0].circle": expected 3 numbers)"},
      {R"({"symbols":{"A":{"frames":2,"layers":[[{"symbol":"B","keys":[{"frame":2,"x":"no"}]}]]}}})",
       R"(field "layers[0][0].keys[0].x": expected a number)"},
      {R"({"symbols":{"A":{"layers":[[{"symbol":"B","x":1e300}]]}}})",
       R"(field "layers[0][0].x": number out of range)"},
      {R"({"symbols":{"A":{"frames":99999999999}}})", R"(field "frames")"},
      {R"({"symbols":{"A":{"layers":[[{"symbol":"B","frames":[1,18446744073709551615]}]]}}})",
       R"(field "layers[0][0].frames")"},
  };
  for (const auto& [json, expect] : cases) {
    std::string err = parseError(json);
    EXPECT_NE(err.find(expect), std::string::npos) << err;
  }
}
