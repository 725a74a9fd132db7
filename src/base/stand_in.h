// A routine's stand-in: the registration through which a test puts its own body in place of a
// routine of a lower layer, without replacing code by link order. The routine asks its stand-in
// first and does its own work when none is registered, as in the program.
#ifndef ROSTELLE_BASE_STAND_IN_H_
#define ROSTELLE_BASE_STAND_IN_H_

#include <functional>
#include <utility>

namespace rostelle {

template <class Signature>
class StandIn;

template <class Result, class... Args>
class StandIn<Result(Args...)> {
 public:
  // Registers `body` (a test's); an empty one gives the routine back its own work.
  void Set(std::function<Result(Args...)> body) { body_ = std::move(body); }
  void Clear() { body_ = nullptr; }
  explicit operator bool() const { return static_cast<bool>(body_); }
  // Only when one is registered.
  Result operator()(Args... args) const { return body_(std::forward<Args>(args)...); }

 private:
  std::function<Result(Args...)> body_;
};

}  // namespace rostelle

#endif  // ROSTELLE_BASE_STAND_IN_H_
