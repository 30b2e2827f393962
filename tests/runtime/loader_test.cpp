// Packages and the loader, end to end with a real shared object; artwork errors.
#include <gtest/gtest.h>

#include "runtime/log.hpp"
#include "tests/runtime/art_helpers.hpp"

using namespace rt;
using rt::test::Harness;

// Follows a package from the load request to its content on the stage, and checks how JSON artwork
// is parsed into clip definitions. A load delivers nothing inside the call: content and the
// Complete or Error event come once the harness is advanced, so the tests that load by hand
// advance before they look. Sounds started by a timeline are watched through the mixer, whose
// records tell where a playback began. Faulty artwork gives no definitions and leaves its reason
// in the error string.
TEST(Loader, PackageRoundTrip) {
  Harness h;
  auto loader = std::make_shared<Loader>();
  h.stage().addChild(loader);
  int complete = 0;
  loader->on(Ev::Complete, "c", [&](Event&) { ++complete; });
  loader->load("assets/TestPkg.so?nf=1000");  // the query plays no part in the look-up
  EXPECT_FALSE(loader->content());  // never inside the call
  EXPECT_EQ(complete, 0);
  // Advancing by zero moves no time but lets the deferred result arrive.
  h.advance(0);
  ASSERT_EQ(complete, 1);
  auto root = std::dynamic_pointer_cast<Clip>(loader->content());
  ASSERT_TRUE(root);
  EXPECT_EQ(toText(*root->field("kind")), "TestRoot");  // the class bound to the symbol
  EXPECT_EQ(toNumber(*root->field("scripts")), 1);
  EXPECT_TRUE(root->getChildByName("start_btn"));
  h.tap(*root->getChildByName("start_btn"));  // nothing wired: harmless
  root->gotoAndStop(5);
  auto scene = root->findAs<Clip>("Main_mc");
  ASSERT_TRUE(scene);
  EXPECT_EQ(toText(*scene->field("kind")), "TestScene");
  // The root is stopped, but the scene inside it plays on by its own playhead: frame 1 plus three
  // ticks is 4.
  h.frames(3);
  EXPECT_EQ(scene->currentFrame(), 4);
  EXPECT_GT(scene->findAs<Clip>("ball_mc")->x(), 100);  // motion tween
  EXPECT_TRUE(h.mixer().isPlaying("TestBeep"));  // timeline sound
  loader->unloadAndStop();
  EXPECT_FALSE(loader->content());
  EXPECT_FALSE(h.mixer().isPlaying("TestBeep"));
  // The local pointer keeps the scene alive after the unload, so its state can still be read.
  EXPECT_FALSE(scene->isPlaying());
  // Loaded again: a fresh copy.
  loader->load("assets/TestPkg.so");
  h.advance(0);
  auto again = std::dynamic_pointer_cast<Clip>(loader->content());
  ASSERT_TRUE(again);
  // The old root is still held here, so the two addresses belong to two live objects and the
  // comparison means something.
  EXPECT_NE(again, root);
  EXPECT_EQ(again->currentFrame(), 1);
  EXPECT_EQ(toNumber(*again->field("scripts")), 1);
  EXPECT_EQ(complete, 2);
}

TEST(Loader, FailuresReportAnErrorAndChangeNothing) {
  Harness h;
  auto loader = std::make_shared<Loader>();
  h.stage().addChild(loader);
  std::vector<std::string> errors;
  loader->on(Ev::Error, "e", [&](Event& e) { errors.push_back(e.text); });
  // A success would put this marker into the same list, so the check for it below catches a load
  // that wrongly completes.
  loader->on(Ev::Complete, "c", [&](Event&) { errors.push_back("complete?"); });
  size_t libBefore = h.library().size();
  for (const char* req : {"assets/Missing.so?nf=5", "../app/assets/TestPkg.so", "/etc/passwd",
                          "assets/../assets/TestPkg.so", "common/BgSound.mp3", ""}) {
    // One request is settled before the next begins, so the six requests must give six errors.
    loader->load(req);
    h.advance(0);
  }
  EXPECT_EQ(errors.size(), 6u);
  for (auto& e : errors) EXPECT_NE(e, "complete?");
  EXPECT_FALSE(loader->content());
  EXPECT_EQ(h.library().size(), libBefore);
}

TEST(Library, FirstDefinitionWinsAndMissesAreLogged) {
  Harness h;
  rt::test::registerArt(h, R"({"symbols":{"S":{"frames":2}}})", "one");
  rt::test::registerArt(h, R"({"symbols":{"S":{"frames":9}}})", "two");
  EXPECT_EQ(h.library().make("S")->totalFrames(), 2);
  EXPECT_EQ(h.library().make("S")->name(), "S");  // made objects carry their symbol name
  // Drops what was logged so far, so that the single line counted below is the miss itself.
  h.clearLog();
  EXPECT_FALSE(h.library().make("Nope", true));
  ASSERT_EQ(h.logLines().size(), 1u);
  // A search from the back limited to position 0 matches only at the start, so this asks whether
  // the line begins with the fixed text.
  EXPECT_EQ(h.logLines()[0].rfind(kMissingSymbolLine, 0), 0u);
  EXPECT_NE(h.logLines()[0].find("Nope"), std::string::npos);
}

TEST(Artwork, PathsInTheSmallPathLanguage) {
  std::string err;
  auto defs = parseArtwork(R"({"symbols":{"A":{"layers":[[{"shape":[
      {"d":"M 0 0 L 100 0 L 100,100 Q 50 150 0 100 Z M 20 20 L 80 20 80 80 20 80 Z",
       "fill":"#FF0000","evenOdd":true}]}]]}}})",
                           "ok.json", "p", nullptr, err);
  ASSERT_TRUE(defs) << err;
  // The outer outline holds all three points. (50, 50) is also inside the square from 20 to 80,
  // which makes the hole. The curve runs from y 100 to y 100 with its control point at 150, so its
  // middle reaches 125 and (50, 120) is still inside.
  const auto& g = *defs->clips[0]->placements[0].graphics;
  EXPECT_TRUE(g.hitTest(10, 10));
  EXPECT_FALSE(g.hitTest(50, 50));  // the even-odd hole
  EXPECT_TRUE(g.hitTest(50, 120));  // under the curve
  EXPECT_FALSE(parseArtwork(R"({"symbols":{"A":{"layers":[[{"shape":[{"d":"M 0 0 L 5","fill":"#FF0000"}]}]]}}})",
                            "bad.json", "p", nullptr, err));
  EXPECT_NE(err.find("command L takes 2 numbers"), std::string::npos) << err;
}

TEST(Artwork, MalformedFilesFailWholeNamingFileSymbolAndField) {
  struct Case {
    const char* json;
    const char* expect;
  };
  const Case cases[] = {
      {R"({"symbols":{"A":{"frames":3,"layers":[[{"frames":[2,7],"symbol":"B"}]]}}})",
       "bad.json: symbol \"A\": field \"layers[0][0].frames\": span 2..7 outside 1..3"},
      {R"({"symbols":{"A":{"layers":[[{"shape":[{"rect":[0,0,1],"fill":"#FF0000"}]}]]}}})",
       "bad.json: symbol \"A\": field \"layers[0][0].shape[0].rect\": expected 4 numbers"},
      {R"({"symbols":{"A":{"layers":[[{"shape":[{"circle":[0,0,1],"fill":"red"}]}]]}}})",
       "bad.json: symbol \"A\": field \"layers[0][0].shape[0].fill\": expected a colour \"#RRGGBB\""},
      {R"({"symbols":{"A":{"labels":{"x":9}}}})", "bad.json: symbol \"A\": field \"labels.x\""},
      {R"({"root":"Z","symbols":{"A":{}}})", "bad.json: symbol \"Z\": field \"root\""},
      {R"({"symbols":{"A":{"layers":[[{"symbol":"B","text":"x"}]]}}})", "needs exactly one of"},
      {R"({"symbols":{"A":{"sounds":[{"sound":"S","frames":[1,1]}]}}})", "is not in the sound list"},
      {R"({"symbols": [1, 2)", "bad.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    // A new string for each case, so a message left by one cannot satisfy the next.
    std::string err;
    auto defs = parseArtwork(c.json, "bad.json", "p", nullptr, err);
    EXPECT_FALSE(defs) << c.json;
    // A part of the message is enough, so a case can name only the piece that matters to it.
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err;
  }
}

TEST(TimelineSound, FollowsItsClipFromTheOffsetOfTheFrameShown) {
  Harness h;
  auto loader = h.load("assets/TestPkg.so");
  auto root = loader->contentAs<Clip>();
  ASSERT_TRUE(root);
  root->gotoAndStop(5);
  auto scene = root->findAs<Clip>("Main_mc");
  ASSERT_TRUE(scene);
  auto* rec = h.mixer().last("TestBeep");
  ASSERT_TRUE(rec);
  EXPECT_DOUBLE_EQ(rec->startMs, 0);
  scene->gotoAndPlay(7);  // a jump: the sound restarts where frame 7 lies
  rec = h.mixer().last("TestBeep");
  // Frame 7 lies six frames after frame 1, where the sound began at 0 ms; at a thirtieth of a
  // second each that makes 200 ms.
  EXPECT_NEAR(rec->startMs, 200, 0.01);
  EXPECT_TRUE(h.mixer().isPlaying("TestBeep"));
  h.frames(2);  // playing on: the same playback
  // The same record, not merely the same sound: a restart would have left a newer one as the last.
  EXPECT_EQ(h.mixer().last("TestBeep"), rec);
  scene->stop();
  EXPECT_FALSE(h.mixer().isPlaying("TestBeep"));
  scene->play();
  EXPECT_TRUE(h.mixer().isPlaying("TestBeep"));
  scene->removeFromParent();  // off the stage: silent
  EXPECT_FALSE(h.mixer().isPlaying("TestBeep"));
}
