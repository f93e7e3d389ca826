#pragma once
// The error value every reader in this library returns, and a small expected-like result
// type (we build with C++20, which has no std::expected).

#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace velmora::swf {

// What went wrong and where: `offset` is the byte offset in the input being read (for a
// compressed file, in the inflated file, header included). Writers report offset 0.
struct Error {
  std::string what;
  std::size_t offset = 0;

  std::string message() const { return what + " at byte " + std::to_string(offset); }
  bool operator==(const Error&) const = default;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit on purpose

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// For operations that produce nothing but may fail.
struct Ok {
  bool operator==(const Ok&) const = default;
};
using Status = Result<Ok>;

}  // namespace velmora::swf
