#pragma once
// A renderer that draws nothing and remembers every call, so tests can check what the tree
// would draw, where, in what order and with which colour transform.
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/display.hpp"
#include "runtime/renderer.hpp"

namespace render {

class RecordingRenderer : public rt::Renderer {
 public:
  struct Call {
    enum Kind { Graphics, Text, Bitmap, BeginLayer, EndLayer } kind;
    std::string name;  // instance name of the object drawn ("" when unknown)
    rt::Matrix matrix;
    rt::ColorTransform color;
    rt::Rect bounds;        // BeginLayer
    rt::FilterList filters;  // EndLayer
    std::string text;        // Text
    const void* what = nullptr;  // the Graphics, TextField, BitmapData or layer object
  };

  // Clears the record and draws `root` through renderTree. Graphics are named after the
  // object that owns them, found by walking the tree first.
  void record(const rt::DisplayObject& root, const rt::Matrix& base = {}) {
    calls.clear();
    owners_.clear();
    index(root);
    rt::renderTree(root, *this, base);
  }

  void drawGraphics(const rt::Graphics& g, const rt::Matrix& m,
                    const rt::ColorTransform& ct) override {
    auto it = owners_.find(&g);
    calls.push_back({Call::Graphics, it == owners_.end() ? std::string() : it->second, m, ct, {},
                     {}, {}, &g});
  }
  void drawText(const rt::TextField& t, const rt::Matrix& m,
                const rt::ColorTransform& ct) override {
    calls.push_back({Call::Text, t.name(), m, ct, {}, {}, t.text(), &t});
  }
  void drawBitmap(const rt::BitmapData& b, bool, const rt::Matrix& m,
                  const rt::ColorTransform& ct) override {
    auto it = owners_.find(&b);
    calls.push_back({Call::Bitmap, it == owners_.end() ? std::string() : it->second, m, ct, {},
                     {}, {}, &b});
  }
  void beginLayer(const rt::DisplayObject& obj, const rt::Rect& bounds) override {
    calls.push_back({Call::BeginLayer, obj.name(), {}, {}, bounds, {}, {}, &obj});
  }
  void endLayer(const rt::DisplayObject& obj, const rt::FilterList& filters,
                const rt::Matrix& m) override {
    calls.push_back({Call::EndLayer, obj.name(), m, {}, {}, filters, {}, &obj});
  }

  // The calls of one kind, or those naming one object.
  std::vector<Call> ofKind(Call::Kind k) const {
    std::vector<Call> r;
    for (const auto& c : calls)
      if (c.kind == k) r.push_back(c);
    return r;
  }
  std::vector<Call> named(const std::string& name) const {
    std::vector<Call> r;
    for (const auto& c : calls)
      if (c.name == name) r.push_back(c);
    return r;
  }

  std::vector<Call> calls;

 private:
  void index(const rt::DisplayObject& obj) {
    if (auto* s = dynamic_cast<const rt::Shape*>(&obj)) owners_[&s->graphics()] = obj.name();
    if (auto* b = dynamic_cast<const rt::Bitmap*>(&obj))
      if (b->data()) owners_[b->data().get()] = obj.name();
    if (auto* c = dynamic_cast<const rt::Container*>(&obj)) {
      if (const rt::Graphics* g = c->graphicsIfAny()) owners_[g] = obj.name();
      for (const auto& k : c->children())
        if (k) index(*k);
    }
  }
  std::unordered_map<const void*, std::string> owners_;
};

}  // namespace render
