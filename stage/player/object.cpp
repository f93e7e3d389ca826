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

Scope* Heap::MakeScope(ScopeKind kind, Object* object, Scope* parent) {
  if (scopes_.size() >= kMaxObjects) return nullptr;
  scopes_.push_back(std::make_unique<Scope>(Scope{kind, object, parent}));
  return scopes_.back().get();
}

}  // namespace velmora::player
