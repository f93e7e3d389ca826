#include "stage/player/object.h"

#include <algorithm>

namespace velmora::player {

namespace {

std::size_t StringBytes(const Value& v) { return v.is_string() ? v.as_string().size() : 0; }

}  // namespace

Object::~Object() {
  if (heap_ != nullptr) heap_->bytes_ -= bytes_;
}

void Object::Charge(std::ptrdiff_t delta) {
  if (heap_ == nullptr) return;
  bytes_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(bytes_) + delta);
  heap_->bytes_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(heap_->bytes_) + delta);
}

bool Object::GetOwn(const std::string& name, Value& out) const {
  auto it = props_.find(name);
  if (it == props_.end()) return false;
  out = it->second;
  return true;
}

void Object::SetOwn(const std::string& name, Value value) {
  const auto added = static_cast<std::ptrdiff_t>(StringBytes(value));
  auto it = props_.find(name);
  if (it != props_.end()) {
    Charge(added - static_cast<std::ptrdiff_t>(StringBytes(it->second)));
    it->second = std::move(value);
    return;
  }
  // The name is held twice: as the table's key and in the insertion order.
  Charge(added + static_cast<std::ptrdiff_t>(2 * name.size() + Heap::kPropertyBytes));
  props_.emplace(name, std::move(value));
  order_.push_back(name);
}

bool Object::DeleteOwn(const std::string& name) {
  auto it = props_.find(name);
  if (it == props_.end()) return false;
  Charge(-static_cast<std::ptrdiff_t>(StringBytes(it->second) + 2 * name.size() +
                                      Heap::kPropertyBytes));
  props_.erase(it);
  order_.erase(std::find(order_.begin(), order_.end(), name));
  return true;
}

std::vector<std::string> Object::OwnKeys() const { return order_; }

void Object::References(std::vector<Object*>& objects, std::vector<Scope*>&) const {
  if (proto != nullptr) objects.push_back(proto);
  for (const auto& [name, value] : props_) {
    if (Object* o = value.as_object()) objects.push_back(o);
  }
}

void FunctionObject::References(std::vector<Object*>& objects, std::vector<Scope*>& scopes) const {
  Object::References(objects, scopes);
  if (script_.scope != nullptr) scopes.push_back(script_.scope);
  if (script_.base_clip != nullptr) objects.push_back(script_.base_clip);
}

void Heap::Collect(const std::vector<Object*>& roots, const std::vector<Scope*>& scope_roots) {
  std::vector<Object*> objects(roots.begin(), roots.end());
  std::vector<Scope*> scopes(scope_roots.begin(), scope_roots.end());
  while (!objects.empty() || !scopes.empty()) {
    if (!scopes.empty()) {
      Scope* s = scopes.back();
      scopes.pop_back();
      if (s == nullptr || s->marked) continue;
      s->marked = true;
      if (s->object != nullptr) objects.push_back(s->object);
      if (s->parent != nullptr) scopes.push_back(s->parent);
      continue;
    }
    Object* o = objects.back();
    objects.pop_back();
    if (o == nullptr || o->marked_) continue;
    o->marked_ = true;
    o->References(objects, scopes);
  }
  std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return !o->marked_; });
  const std::size_t scopes_before = scopes_.size();
  std::erase_if(scopes_, [](const std::unique_ptr<Scope>& s) { return !s->marked; });
  bytes_ -= (scopes_before - scopes_.size()) * sizeof(Scope);
  for (auto& o : objects_) o->marked_ = false;
  for (auto& s : scopes_) s->marked = false;
  live_after_last_ = objects_.size() + scopes_.size();
  bytes_after_last_ = bytes_;
}

Scope* Heap::MakeScope(ScopeKind kind, Object* object, Scope* parent) {
  if (scopes_.size() >= kMaxObjects) return nullptr;
  scopes_.push_back(std::make_unique<Scope>(Scope{kind, object, parent}));
  bytes_ += sizeof(Scope);
  return scopes_.back().get();
}

}  // namespace velmora::player
