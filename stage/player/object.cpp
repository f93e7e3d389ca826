#include "stage/player/object.h"

#include <algorithm>

namespace velmora::player {

bool Object::GetOwn(const std::string& name, Value& out) const {
  auto it = props_.find(name);
  if (it == props_.end()) return false;
  out = it->second;
  return true;
}

void Object::SetOwn(const std::string& name, Value value) {
  auto [it, inserted] = props_.insert_or_assign(name, std::move(value));
  if (inserted) order_.push_back(name);
}

bool Object::DeleteOwn(const std::string& name) {
  if (props_.erase(name) == 0) return false;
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
  std::erase_if(scopes_, [](const std::unique_ptr<Scope>& s) { return !s->marked; });
  for (auto& o : objects_) o->marked_ = false;
  for (auto& s : scopes_) s->marked = false;
  live_after_last_ = objects_.size() + scopes_.size();
}

Scope* Heap::MakeScope(ScopeKind kind, Object* object, Scope* parent) {
  if (scopes_.size() >= kMaxObjects) return nullptr;
  scopes_.push_back(std::make_unique<Scope>(Scope{kind, object, parent}));
  return scopes_.back().get();
}

}  // namespace velmora::player
